#include "foundation/ui/QtServices.h"

#include "foundation/SdlSound.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

namespace vlm {

namespace {

QWidget* dialogOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

struct BoxLook {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton; // also the answer of the title-bar close button
};

BoxLook lookOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::OkCancel:
        return {QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                QMessageBox::Cancel};
    case MsgKind::YesNo:
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                QMessageBox::No};
    case MsgKind::Error:
        return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    case MsgKind::SaveDiscardCancel:
        return {QMessageBox::Question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                QMessageBox::Save, QMessageBox::Cancel};
    case MsgKind::Ok:
        break;
    }
    return {QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

int resultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MsgCancel;
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return MsgYes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return MsgNo;
    default:
        return MsgOk;
    }
}

// Qt's own dialogs always: a desktop's native dialog may load the system SQLite library into
// the process beside SQLCipher, which exports the same symbols.
constexpr QFileDialog::Options kDialogOptions = QFileDialog::DontUseNativeDialog;

} // namespace

int QtPromptService::message(const QString& text, const QString& caption, MsgKind kind)
{
    const BoxLook look = lookOf(kind);
    QMessageBox box(look.icon, caption, text, look.buttons, dialogOwner());
    // Texts may come from the database engine; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(look.defaultButton);
    box.setEscapeButton(look.escapeButton);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return resultOf(clicked ? box.standardButton(clicked) : look.escapeButton);
}

QString QtPromptService::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(dialogOwner(), caption, dir, filter, nullptr, kDialogOptions);
}

QString QtPromptService::saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      const QString& defaultSuffix)
{
    QFileDialog dialog(dialogOwner(), caption, dir, filter);
    dialog.setOptions(kDialogOptions);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtDesktopService::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool QtDesktopService::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtDesktopService::startProgram(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

void installDesktopServices()
{
    Services::setPrompts(std::make_unique<QtPromptService>());
    Services::setDesktop(std::make_unique<QtDesktopService>());
    Services::setClock(std::make_unique<SystemClock>());
    Services::setSound(std::make_unique<SdlSoundService>());
}

} // namespace vlm
