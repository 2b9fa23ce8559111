/*
 * Builds a modal dialog that obtains the key of a backup made elsewhere and hands it back only
 * after a test. Whether the key is typed or read from an ini file, it passes through Edt_Key into
 * Btn_OkClick, which puts it to the m_opens callback. A key that passes is stored in m_key and the
 * dialog is accepted; a refused one leaves the dialog open for another try. The caller runs the
 * dialog and copies key() before destroying it, because the destructor wipes m_key.
 */
#include "backup/ui/FrmBackupKey.h"

#include "foundation/Database.h"
#include "foundation/Deployment.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/PanelParts.h"
#include "foundation/ui/TextFields.h"
#include "foundation/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vlm {

namespace {
const QString kInformation = QStringLiteral("Information");
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
} // namespace

// Stores opens for Btn_OkClick, which calls it once for each key tried. It must hold a callable,
// since calling an empty std::function throws.
TFrm_BackupKey::TFrm_BackupKey(const QString& backupFile, std::function<bool(const QString&)> opens,
                               QWidget* parent)
    : QDialog(parent)
    , m_backupFile(backupFile)
    , m_opens(std::move(opens))
{
    setObjectName(QStringLiteral("Frm_BackupKey"));
    setWindowTitle(QStringLiteral("Key of the Backup"));

    Lbl_Explain = new QLabel(this);
    Lbl_Explain->setObjectName(QStringLiteral("Lbl_Explain"));
    // Plain text, so a file name with characters such as < or & is shown as it is and not read as
    // markup.
    Lbl_Explain->setTextFormat(Qt::PlainText);
    Lbl_Explain->setWordWrap(true);
    Lbl_Explain->setText(
        QStringLiteral("The backup %1 was made by another installation of Velmora. It opens only with the "
                       "database key of that installation: the value of DatabasePassword in its deploy.ini.\n\n"
                       "Type that key, or read it from that deploy.ini (or from a key file saved by its backup "
                       "program). The restored database then gets the key of this installation.")
            .arg(native(backupFile)));
    // A word-wrapped label has no natural width of its own. Fixing it at 440 pixels settles the
    // line breaks and, through them, the height of the fixed-size window.
    Lbl_Explain->setFixedWidth(440);

    auto* label = new QLabel(QStringLiteral("&Key"), this);
    Edt_Key = makePasswordField("Edt_Key", this);
    label->setBuddy(Edt_Key);
    Chk_ShowKey = makeShowPasswordBox("Chk_ShowKey", QStringLiteral("&Show key"), {Edt_Key}, this);
    Btn_FromFile = makePushButton("Btn_FromFile", QStringLiteral("&Read from deploy.ini..."), QString(), this);
    Btn_FromFile->setAutoDefault(false);
    // Fills Btn_Ok and Btn_Cancel through the two pointers, so it has to run before the tab chain
    // and the connections that use them.
    QHBoxLayout* buttons = makeOkCancelRow(QStringLiteral("&OK"), "Btn_Ok", this, &Btn_Ok, &Btn_Cancel);

    auto* form = new QGridLayout;
    form->addWidget(label, 0, 0);
    form->addWidget(Edt_Key, 0, 1);
    form->addWidget(Chk_ShowKey, 1, 1);
    form->addWidget(Btn_FromFile, 2, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lbl_Explain);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabChain({Edt_Key, Chk_ShowKey, Btn_FromFile, Btn_Ok, Btn_Cancel});

    connect(Btn_FromFile, &QPushButton::clicked, this, &TFrm_BackupKey::Btn_FromFileClick);
    // Enter in the key field reaches Btn_Ok as the default button, and only that way.
    connect(Btn_Ok, &QPushButton::clicked, this, &TFrm_BackupKey::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_BackupKey::~TFrm_BackupKey() { wipe(m_key); }

// Spontaneous events come from the window system, for instance when a minimized window returns,
// and must not move the focus. Centring happens at the first show only, while the key field gets
// the focus at every show by the program.
void TFrm_BackupKey::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        placeCentred(this);
    }
    Edt_Key->setFocus();
}

// Puts the key read from the chosen file into the field and then takes the same way as a typed
// one, so a key from a file is tested too.
void TFrm_BackupKey::Btn_FromFileClick()
{
    const QString file = Services::prompts().openFileName(
        QStringLiteral("Deployment Settings of the Other Installation"), QFileInfo(m_backupFile).absolutePath(),
        QStringLiteral("Deployment Settings (*.ini);;All Files (*)"));
    if (file.isEmpty())
        return;
    std::optional<QString> key;
    // A file that cannot be read is reported here, and the dialog stays open. The exception must
    // not leave a slot, as Qt's event loop does not handle it.
    try {
        key = readDeployValue(file, kDeploySection, kPasswordKey);
    } catch (const DbError& e) {
        ShowMsg(e.message(), kInformation, QStringLiteral("ok"));
        return;
    }
    // A missing entry (nullopt) and an entry without a value count alike: neither gives a key to
    // try.
    if (!key || key->isEmpty()) {
        ShowMsg(QStringLiteral("The file %1 holds no database key (DatabasePassword in section [Deployment]).")
                    .arg(native(file)),
                kInformation, QStringLiteral("ok"));
        return;
    }
    Edt_Key->setText(*key);
    wipe(*key);
    Btn_OkClick();
}

// Holds the dialog's one accept(), reached after m_opens has said yes. An empty field or a refused
// key gives a message and puts the focus back.
void TFrm_BackupKey::Btn_OkClick()
{
    const QString typed = Edt_Key->text();
    if (typed.isEmpty()) {
        ShowMsg(QStringLiteral("Please type the key, or read it from a deploy.ini."), kInformation,
                QStringLiteral("ok"));
        Edt_Key->setFocus();
        return;
    }
    if (!m_opens(typed)) {
        ShowMsg(QStringLiteral("This key does not open the backup %1.").arg(native(m_backupFile)), kInformation,
                QStringLiteral("ok"));
        // With the refused key selected, the next key typed or pasted replaces it.
        Edt_Key->selectAll();
        Edt_Key->setFocus();
        return;
    }
    // Set before accept(), because the caller reads key() as soon as exec() returns.
    m_key = typed;
    Edt_Key->clear();
    accept();
}

} // namespace vlm
