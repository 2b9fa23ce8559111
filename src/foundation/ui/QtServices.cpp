#include "foundation/ui/QtServices.h"

#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "foundation/SdlSound.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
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

// Room in a message box's title bar beside the caption: the window manager's icon, its
// buttons and margins.
constexpr int kTitleBarRoom = 150;

// A file dialog large enough for long names with their size, type and date, but never larger
// than most of the screen.
constexpr QSize kFileDialogSize(920, 560);

// Qt's dialog at a readable size, in the detail view with columns wide enough for their values.
void prepareFileDialog(QFileDialog& dialog)
{
    dialog.setOptions(kDialogOptions);
    dialog.setViewMode(QFileDialog::Detail);
    QSize size = kFileDialogSize;
    if (const QWidget* owner = dialog.parentWidget())
        if (const QScreen* screen = owner->screen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics fm(list->font());
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->resizeSection(1, fm.horizontalAdvance(QStringLiteral("1023.99 KiB")) + 24);
        header->resizeSection(2, fm.horizontalAdvance(QStringLiteral("JPEG Image File")) + 24);
        header->resizeSection(3, fm.horizontalAdvance(QStringLiteral("31/12/2099 23:59:59")) + 24);
    }
}

QString runFileDialog(QFileDialog& dialog, const QString& caption)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    rememberDialogFolder(caption, chosen);
    return chosen;
}

} // namespace

int messageBoxMinimumWidth(const QString& caption)
{
    QFont font = QApplication::font();
    font.setBold(true); // title bars usually draw their caption in bold
    return QFontMetrics(font).horizontalAdvance(caption) * 11 / 10 + kTitleBarRoom;
}

QString dialogFolder(const QString& caption, const QString& dir)
{
    if (!dir.isEmpty())
        return dir;
    if (!shared().SettingsFile.isEmpty()) {
        const QString last = IniFile(shared().SettingsFile).readString(kDialogFolderSection, caption);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    return QDir::homePath();
}

void rememberDialogFolder(const QString& caption, const QString& chosenFile)
{
    if (shared().SettingsFile.isEmpty() || chosenFile.isEmpty())
        return;
    IniFile(shared().SettingsFile)
        .writeString(kDialogFolderSection, caption, QFileInfo(chosenFile).absolutePath());
}

int QtPromptService::message(const QString& text, const QString& caption, MsgKind kind)
{
    const BoxLook look = lookOf(kind);
    QMessageBox box(look.icon, caption, text, look.buttons, dialogOwner());
    // Texts may come from the database engine; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(look.defaultButton);
    box.setEscapeButton(look.escapeButton);
    // A message box sizes itself to its text; a spacer across its grid keeps it wide enough
    // for the caption as well.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(messageBoxMinimumWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return resultOf(clicked ? box.standardButton(clicked) : look.escapeButton);
}

QString QtPromptService::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog dialog(dialogOwner(), caption, dialogFolder(caption, dir), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog);
    return runFileDialog(dialog, caption);
}

QString QtPromptService::saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      const QString& defaultSuffix, bool confirmOverwrite)
{
    QFileDialog dialog(dialogOwner(), caption, dialogFolder(caption, dir), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    prepareFileDialog(dialog);
    return runFileDialog(dialog, caption);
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
