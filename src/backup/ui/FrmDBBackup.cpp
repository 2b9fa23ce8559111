/*
 * Runs the backup window: a first page with notes, then a page with the backup, key and restore
 * sections. Next ends a running main program before it turns to the second page, and there is no
 * way back. Copying and restoring go through runAside, which works in a second thread while the
 * window keeps painting. Meanwhile m_busy disables the controls and blocks closing. A chosen
 * restore file is kept in m_restoreFile and examined when Restore is pressed. The database work
 * itself is left to the functions of DatabaseBackup.h, which report failure by false and a reason.
 */
#include "backup/ui/FrmDBBackup.h"

#include "backup/DatabaseBackup.h"
#include "backup/MainProgramEnder.h"
#include "backup/ui/FrmBackupKey.h"
#include "foundation/DMVLMA.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/TextFields.h"
#include "foundation/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace vlm {

namespace {

// How long the main program is given to end by itself before its process is ended.
constexpr int kGraceMs = 5000;

const QString kInformation = QStringLiteral("Information");
const QString kFilter = QStringLiteral("Business Card Database (*.vlm)");

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // keeps the texts' double spaces
    return label;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A section's header panel: a band with its title.
QLabel* headerPanel(const QString& text, const char* name, QWidget* parent)
{
    // The object name doubles as the selector of the style sheet: Pnl_BackupHeader gives the rule
    // "#Pnl_BackupHeader { ... }", which applies to this label alone. A name given here must
    // therefore be valid as a style sheet identifier.
    QLabel* label = boldLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setAttribute(Qt::WA_StyledBackground);
    label->setStyleSheet(QStringLiteral("#%1 { background: #1f4e85; color: white; padding: 4px 8px; }")
                             .arg(QString::fromUtf8(name)));
    return label;
}

// A bullet item of the first page: its title and the lines below it.
QWidget* bulletItem(const QString& title, const QStringList& lines, QWidget* parent)
{
    // The bullet and the title share row 0, and the lines follow in column 1 from row 1 on: the
    // three lines of the restore item take rows 1 to 3. Column 1 takes all spare width, so the
    // bullet stays close to its text.
    auto* item = new QWidget(parent);
    auto* grid = new QGridLayout(item);
    grid->setContentsMargins(12, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(plainLabel(QStringLiteral("\u2022"), item), 0, 0, Qt::AlignTop);
    grid->addWidget(boldLabel(title, item), 0, 1);
    int row = 1;
    for (const QString& line : lines)
        grid->addWidget(plainLabel(line, item), row++, 1);
    grid->setColumnStretch(1, 1);
    return item;
}

// For display only. File operations keep the path as the dialog gave it, with Qt's forward
// slashes.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

// Builds both pages first, because createSections makes Btn_Save, Btn_Open and Btn_SaveKey, which
// are connected further down. Which page and which buttons are visible is settled later, in
// FormShow.
TFrm_DBBackup::TFrm_DBBackup(const QString& appFolder, QWidget* parent)
    : QDialog(parent)
    , m_appFolder(appFolder)
{
    setObjectName(QStringLiteral("Frm_DBBackup"));
    setWindowTitle(QStringLiteral("Velmora Backup/Restore Database"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/program.svg")));

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pnl_First = createFirstPage();
    Pnl_Sections = createSections();
    Pages->addWidget(Pnl_First);
    Pages->addWidget(Pnl_Sections);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    Btn_Next = new QPushButton(QStringLiteral("&Next"), this);
    Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
    Btn_Restore = new QPushButton(QStringLiteral("&Restore"), this);
    Btn_Restore->setObjectName(QStringLiteral("Btn_Restore"));
    Btn_Close = new QPushButton(QStringLiteral("&Close"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    // Buttons in a QDialog are auto-default unless told otherwise, and the one with the focus
    // would then take over Enter. With this off, Enter stays with the button set by setDefault:
    // Next on the first page, Restore on the second.
    for (QPushButton* b : {Btn_Next, Btn_Restore, Btn_Close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    Btn_Next->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 12);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Next);    // Next and Restore take the same place, one at a time
    buttons->addWidget(Btn_Restore);
    buttons->addWidget(Btn_Close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Pages);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    // A fixed dialog border: the window has the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Btn_Next, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_NextClick);
    connect(Btn_Save, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_SaveClick);
    connect(Btn_Open, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_OpenClick);
    connect(Btn_Restore, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_RestoreClick);
    connect(Btn_SaveKey, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_SaveKeyClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TFrm_DBBackup::Btn_CloseClick);
    // Btn_RestoreClick asks for a foreign key through this function object. It returns nullopt
    // when the dialog is cancelled. exec() does not return before the dialog ends, so opens may
    // refer to local variables of the caller. The key is copied into the result before ask is
    // destroyed and wipes its own.
    askBackupKey = [this](const QString& file, const std::function<bool(const QString&)>& opens) {
        TFrm_BackupKey ask(file, opens, this);
        return ask.exec() == QDialog::Accepted ? std::optional<QString>(ask.key()) : std::nullopt;
    };
    // Enter in the word box restores, as the text above it says: the box lets Enter pass on to
    // the window, whose default button is Restore on that page. Nothing else may click it too,
    // or one key press would run the restore twice.
}

QWidget* TFrm_DBBackup::createFirstPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Pnl_First"));

    auto* band = new QWidget(page);
    band->setObjectName(QStringLiteral("Pnl_Logo"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#Pnl_Logo { background: white; }"));
    auto* logo = new QLabel(band);
    logo->setObjectName(QStringLiteral("Img_Logo"));
    logo->setPixmap(QIcon(QStringLiteral(":/icons/program.svg")).pixmap(48, 48));
    auto* product = boldLabel(QStringLiteral("Velmora"), band);
    product->setObjectName(QStringLiteral("Lbl_Product"));
    QFont big = product->font();
    // Scales from the font in use instead of setting a fixed size: a 10-point font gives 18
    // points.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    product->setFont(big);
    product->setStyleSheet(QStringLiteral("color: #1f4e85;"));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 10, 16, 10);
    bandRow->addWidget(logo);
    bandRow->addSpacing(10);
    bandRow->addWidget(product);
    bandRow->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(8);
    body->addWidget(boldLabel(QStringLiteral("Note:"), page));
    body->addWidget(bulletItem(QStringLiteral("Backup Database"),
                               {QStringLiteral("Backup Database Need Close  Velmora.")}, page));
    body->addWidget(bulletItem(QStringLiteral("Restore Database"),
                               {QStringLiteral("Restore Database Need Close  Velmora. "),
                                QStringLiteral("Once Restore Database,  All the Data will be Restored, and Velmora"),
                                QStringLiteral(" will be Restarted.")},
                               page));
    body->addStretch(1);
    body->addWidget(plainLabel(QStringLiteral("If You Confirm to Backup Database/Restore Database, Please "
                                              "Press Button \"Next\" ."),
                               page));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    // The stacked widget is as large as its largest page. The stretch gives any spare height to
    // the body, so the logo band keeps its own height at the top.
    layout->addLayout(body, 1);
    return page;
}

// Builds the second page and sets the members that the constructor, setBusy and the slots use
// later. Both path fields are read-only: their text comes from the file dialogs, and the slots
// never read it back.
QWidget* TFrm_DBBackup::createSections()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Pnl_Sections"));

    // Backup section
    Edt_Backup = new QLineEdit(page);
    Edt_Backup->setObjectName(QStringLiteral("Edt_Backup"));
    Edt_Backup->setReadOnly(true);
    Edt_Backup->setMinimumWidth(380);
    Btn_Save = new QPushButton(QStringLiteral("Backup"), page);
    Btn_Save->setObjectName(QStringLiteral("Btn_Save"));
    Btn_Save->setAutoDefault(false);
    auto* backupLabel = plainLabel(QStringLiteral("Backup Database  Files Path"), page);
    backupLabel->setBuddy(Edt_Backup);

    // Said once, here: without the key a backup is of no use anywhere else.
    Lbl_KeyNote = plainLabel(QStringLiteral("A backup opens only with the database key of this installation, "
                                            "kept in deploy.ini. To restore it on another computer or after "
                                            "reinstalling Velmora you need that key: save a copy of it and keep "
                                            "it apart from the backups."),
                             page);
    Lbl_KeyNote->setObjectName(QStringLiteral("Lbl_KeyNote"));
    Lbl_KeyNote->setWordWrap(true);
    Btn_SaveKey = new QPushButton(QStringLiteral("Save &Key..."), page);
    Btn_SaveKey->setObjectName(QStringLiteral("Btn_SaveKey"));
    Btn_SaveKey->setAutoDefault(false);

    auto* backup = new QGridLayout;
    backup->setContentsMargins(16, 8, 16, 8);
    backup->addWidget(backupLabel, 0, 0, 1, 2);
    backup->addWidget(Edt_Backup, 1, 0);
    backup->addWidget(Btn_Save, 1, 1);
    backup->addWidget(Lbl_KeyNote, 2, 0);
    backup->addWidget(Btn_SaveKey, 2, 1, Qt::AlignTop);
    backup->setColumnStretch(0, 1);

    // Restore section
    Edt_Restore = new QLineEdit(page);
    Edt_Restore->setObjectName(QStringLiteral("Edt_Restore"));
    Edt_Restore->setReadOnly(true);
    Btn_Open = new QPushButton(QStringLiteral("Open"), page);
    Btn_Open->setObjectName(QStringLiteral("Btn_Open"));
    Btn_Open->setAutoDefault(false);
    Edt_OK = new UpperCaseEdit(page);
    Edt_OK->setObjectName(QStringLiteral("Edt_OK"));
    Edt_OK->setMaxLength(10);
    // Wide enough for the ten characters allowed, measured with the wide letter M in the field's
    // own font, plus 16 pixels for frame and margins.
    Edt_OK->setFixedWidth(Edt_OK->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + 16);

    auto* restore = new QGridLayout;
    restore->setContentsMargins(16, 8, 16, 8);
    restore->addWidget(plainLabel(QStringLiteral("Restore Database Files Path"), page), 0, 0, 1, 2);
    restore->addWidget(Edt_Restore, 1, 0);
    restore->addWidget(Btn_Open, 1, 1);
    restore->setColumnStretch(0, 1);

    auto* confirm = new QVBoxLayout;
    confirm->setContentsMargins(0, 8, 0, 0);
    confirm->setSpacing(2);
    confirm->addWidget(plainLabel(QStringLiteral("If you are sure to Restore database , "), page));
    confirm->addWidget(plainLabel(QStringLiteral("Please type the word 'OK'  in the  text box"), page));
    confirm->addWidget(plainLabel(QStringLiteral("and then press the button 'Restore'."), page));
    auto* word = new QHBoxLayout;
    word->addWidget(Edt_OK);
    word->addStretch(1);
    confirm->addSpacing(4);
    confirm->addLayout(word);
    confirm->addSpacing(6);
    auto* note = new QHBoxLayout;
    note->setSpacing(0);
    note->addWidget(boldLabel(QStringLiteral("Note:"), page));
    note->addWidget(plainLabel(QStringLiteral(" Once Restore Database,  all the Data will be Restored, "), page));
    note->addStretch(1);
    confirm->addLayout(note);
    confirm->addWidget(plainLabel(QStringLiteral("and Velmora will be Restarted."), page));
    restore->addLayout(confirm, 2, 0, 1, 2);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(headerPanel(QStringLiteral("Backup Database"), "Pnl_BackupHeader", page));
    layout->addLayout(backup);
    layout->addSpacing(8);
    layout->addWidget(headerPanel(QStringLiteral("Restore Database"), "Pnl_RestoreHeader", page));
    layout->addLayout(restore);
    layout->addStretch(1);

    // Each call places its second widget right after its first, so the calls build a chain and
    // their order matters: Backup, Save Key, Open, then the word box.
    setTabOrder(Btn_Save, Btn_SaveKey);
    setTabOrder(Btn_SaveKey, Btn_Open);
    setTabOrder(Btn_Open, Edt_OK);
    return page;
}

// The path ends with a slash, so a file name can be appended directly, as Btn_SaveKeyClick does.
// The program folder /opt/x gives /opt/x/Backup/.
QString TFrm_DBBackup::backupFolder() const
{
    return QDir(m_appFolder).filePath(QStringLiteral("Backup")) + QLatin1Char('/');
}

bool TFrm_DBBackup::firstPageShown() const { return Pages->currentWidget() == Pnl_First; }

// Runs FormShow at the first show only. Without m_shown, hiding and showing the window again would
// throw the user back to the first page and centre the window anew.
void TFrm_DBBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFrm_DBBackup::FormShow()
{
    // The dialogs start in Backup/, made here when it is missing so that they always can.
    QDir().mkpath(backupFolder());
    Btn_Next->show();
    Btn_Restore->hide();
    Pages->setCurrentWidget(Pnl_First);
    Btn_Next->setFocus();
    placeCentred(this);
}

// Swaps the buttons and hands the default role from Next to Restore, so Enter on this page means
// Restore. An accidental Enter restores nothing as long as no file is chosen or the word box does
// not hold OK.
void TFrm_DBBackup::showSections()
{
    Btn_Next->hide();
    Btn_Restore->show();
    Btn_Restore->setDefault(true);
    Pages->setCurrentWidget(Pnl_Sections);
    Btn_Save->setFocus();
}

// Moves on at once when no main program of this folder is found. That is also the case when
// another program, or one on another computer, holds the database; the backup or restore then
// fails on the lock and says why. Cancelling the question, or a main program that does not end,
// leaves the first page in place.
void TFrm_DBBackup::Btn_NextClick()
{
    if (const std::optional<qint64> pid = runningMainProgram(m_appFolder)) {
        if (ShowMsg(QStringLiteral("Backup/Restore Database Need Close Velmora, Do you Confirm to Continue ...?"),
                    kInformation, QStringLiteral("okcancel"))
            == MsgCancel)
            return;
        setBusy(true);
        QString why;
        // Runs in the window's own thread and passes time through waitPainting in steps of at most
        // 50 ms. In the worst case it takes the grace time of 5 seconds, then up to 3 seconds
        // after each of the two signals, besides the time a request itself may take.
        const bool ended = endMainProgram(m_appFolder, *pid, kGraceMs, &why,
                                          [this](int ms) { waitPainting(ms); });
        // Ends the busy state before the message, so that it does not appear under the wait
        // cursor.
        setBusy(false);
        if (!ended) {
            ShowMsg(QStringLiteral("Velmora did not end.\n%1").arg(why), kInformation, QStringLiteral("ok"));
            return;
        }
    }
    showSections();
}

// Asks for a target, refuses the program's own files and copies the database in the second thread.
// The outcome is reported either way, with the reason on failure.
void TFrm_DBBackup::Btn_SaveClick()
{
    const QString file = Services::prompts().saveFileName(QStringLiteral("Backup Database File"),
                                                          backupFolder(), kFilter, QStringLiteral("vlm"));
    if (file.isEmpty())
        return;
    // Must come before the copy, which replaces an existing target. The filter of the dialog is no
    // protection, as a user can type the name of another file.
    if (refuseOwnFile(file))
        return;
    Edt_Backup->setText(native(file));
    QString why;
    // The work captures file and why by reference. That holds because runAside returns only after
    // the work has ended, so why can be read right afterwards.
    const bool copied = runAside([&] { return backupDatabase(m_appFolder, file, &why); });
    if (copied)
        ShowMsg(QStringLiteral("Backuped Database successful! (File:%1)").arg(native(file)), kInformation,
                QStringLiteral("ok"));
    else
        ShowMsg(QStringLiteral("Backuped Database Failure!\n%1").arg(why), kInformation, QStringLiteral("ok"));
}

// Only remembers and shows the choice. The file is not opened here; Btn_RestoreClick examines it,
// as it may change or vanish in between.
void TFrm_DBBackup::Btn_OpenClick()
{
    const QString file = Services::prompts().openFileName(QStringLiteral("Restore Database File"),
                                                          backupFolder(), kFilter);
    // Giving up keeps the backup chosen before.
    if (!file.isEmpty())
        m_restoreFile = file;
    if (!m_restoreFile.isEmpty())
        Edt_Restore->setText(native(m_restoreFile));
}

// Goes from the cheap checks to the costly ones: a file is chosen, the word is typed, the file
// exists, a key opens it, the user confirms. Nothing is replaced before the call of
// restoreDatabase, so each earlier return leaves the database untouched.
void TFrm_DBBackup::Btn_RestoreClick()
{
    if (m_restoreFile.isEmpty())
        return;
    // The whole text must be OK: a trailing space or a longer word is refused.
    if (Edt_OK->text() != QLatin1String("OK")) {
        ShowMsg(QStringLiteral("Please type the word \"OK\" in the text box."), kInformation, QStringLiteral("ok"));
        Edt_OK->setFocus();
        return;
    }
    const QString file = m_restoreFile;
    if (!QFileInfo(file).isFile()) {
        ShowMsg(QStringLiteral("The File(%1) isn't existent.").arg(native(file)), kInformation, QStringLiteral("ok"));
        return;
    }
    // This installation's key and the shipped one are tried first; a backup of another
    // installation needs that installation's key, asked for only when the file may be one.
    BackupCheck check = BackupCheck::WrongKey;
    std::optional<QString> key = knownBackupKey(m_appFolder, file, &check);
    // The key is asked for only when no known key opens the file and its content may be encrypted.
    // A text file renamed to .vlm also ends as WrongKey, but it does not look encrypted, so it
    // goes straight to the message below. A database that opens with a known key but is no backup
    // (NotBackup) gets there too.
    if (!key && check == BackupCheck::WrongKey && looksLikeEncryptedDatabase(file)) {
        BackupCheck given = BackupCheck::WrongKey;
        // The dialog learns only whether the key fits, so a database that opens but is no backup
        // counts as yes; otherwise the user would be told that a correct key is wrong. The full
        // verdict stays in given, which holds the result of the last key tried.
        key = askBackupKey(file, [&file, &given](const QString& k) {
            given = checkBackup(file, k);
            return given != BackupCheck::WrongKey;
        });
        if (!key)
            return; // given up: nothing is restored
        // The key fits, but the file is no backup of this program. Dropping the key leads to the
        // same message as for any other unsuitable file.
        if (given != BackupCheck::Valid)
            key.reset();
    }
    if (!key) {
        ShowMsg(QStringLiteral("This File isn't Velmora's Database Backup file, Restore Abort!"), kInformation,
                QStringLiteral("ok"));
        return;
    }
    if (ShowMsg(QStringLiteral("Do you Confirm to Restore the Database File?"), kInformation,
                QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    QString why;
    const QString sourceKey = *key;
    wipe(*key);
    // restoreDatabase checks the file once more with sourceKey, so a file changed while the
    // question was open is still noticed. An empty sourceKey would make it use this folder's own
    // key instead.
    const bool restored = runAside([&] { return restoreDatabase(m_appFolder, file, &why, sourceKey); });
    if (!restored) {
        ShowMsg(QStringLiteral("Restore Database Failure!\n%1").arg(why), kInformation, QStringLiteral("ok"));
        return;
    }
    // Declining leaves the window open, and further backups or restores can follow. The restore
    // itself is already complete at this point.
    if (ShowMsg(QStringLiteral("Restore Database successful,Do you Confirm to Launch Velmora?"), kInformation,
                QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    // A program that cannot be started is not reported; the window closes all the same.
    Services::desktop().startProgram(QDir(m_appFolder).filePath(QStringLiteral("vlm")), {});
    // Closing emits QDialog::finished, which basekeepMain connects to the application's quit, so
    // this also ends the backup program.
    close();
}

// Writes in the window's own thread, without runAside, since it is one small file and not a
// database copy. The dialog proposes a name in the backup folder, and the user may choose another
// place.
void TFrm_DBBackup::Btn_SaveKeyClick()
{
    const QString file = Services::prompts().saveFileName(
        QStringLiteral("Save Database Key"), backupFolder() + QStringLiteral("Velmora database key.ini"),
        QStringLiteral("Deployment Settings (*.ini)"), QStringLiteral("ini"));
    // An empty name means the dialog was cancelled, and it is tested first so that refuseOwnFile
    // never gets it. Like a backup, the key file must not replace deploy.ini, which holds the only
    // copy of the key.
    if (file.isEmpty() || refuseOwnFile(file))
        return;
    QString why;
    if (!saveDatabaseKey(m_appFolder, file, &why)) {
        ShowMsg(QStringLiteral("The database key could not be saved.\n%1").arg(why), kInformation,
                QStringLiteral("ok"));
        return;
    }
    ShowMsg(QStringLiteral("The database key was saved to %1, readable by you only. Keep it apart from the "
                           "backups: a restore in another installation asks for it.")
                .arg(native(file)),
            kInformation, QStringLiteral("ok"));
}

// Returns true when the file is refused, and the user has been told by then, so callers just
// return. ownFileNamedBy also recognizes links and second names, which a comparison of path texts
// would miss.
bool TFrm_DBBackup::refuseOwnFile(const QString& file)
{
    const QString own = ownFileNamedBy(m_appFolder, file);
    if (own.isEmpty())
        return false;
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a %2 inside the file name would be taken for the second marker.
    ShowMsg(QStringLiteral("%1 is Velmora's own file %2 and must not be replaced. Please choose another file.")
                .arg(native(file), own),
            kInformation, QStringLiteral("ok"));
    return true;
}

void TFrm_DBBackup::Btn_CloseClick() { close(); }

// Escape ends a QDialog through reject() and not through close(), so the busy check is needed here
// as well as in closeEvent.
void TFrm_DBBackup::reject()
{
    if (m_busy)
        return; // a copy runs: the window stays until it is done
    QDialog::reject();
}

// Handles the title bar's close button and close(). When the window is not busy, the base class
// goes on to reject(), which finishes the dialog.
void TFrm_DBBackup::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Calls must come in pairs, true and then false, and must not be nested. m_busy is a plain flag,
// so an inner false would free the window while the outer work still runs. Qt keeps override
// cursors on a stack, and each one set needs its own restore.
void TFrm_DBBackup::setBusy(bool busy)
{
    m_busy = busy;
    // Covers the buttons of both pages, because the busy state is used by Next on the first page
    // as well as by the copies on the second. Enabling a hidden button does not show it.
    for (QPushButton* b : {Btn_Next, Btn_Save, Btn_SaveKey, Btn_Open, Btn_Restore, Btn_Close})
        b->setEnabled(!busy);
    Edt_OK->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Lets ms milliseconds pass in a local event loop, so the window repaints while endMainProgram
// waits. Keys and mouse clicks are held back, so no slot can be started by the user in the middle
// of the wait.
void TFrm_DBBackup::waitPainting(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Runs work in a second thread and returns its result once it is done; to the caller it looks like
// an ordinary blocking call. Work must not touch widgets, which belong to the window's thread. It
// may use the caller's local variables by reference, as those outlive the wait.
bool TFrm_DBBackup::runAside(const std::function<bool()>& work)
{
    setBusy(true);
    bool result = false;
    // The lambda refers to result and work in this stack frame, so the function must not be left
    // before the thread has ended. An exception escaping from the thread function would end the
    // whole program; here it becomes false like any other failure.
    QThread* thread = QThread::create([&] {
        try {
            result = work();
        } catch (...) {
            result = false; // nothing the work does throws; a thread must never let it out
        }
    });
    QEventLoop loop;
    // Connected before the start, so the signal cannot be missed. If the thread ends before
    // loop.exec() begins, the quit is still delivered: the signal comes from another thread and
    // waits in the queue of this one until the loop runs.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait(); // the loop may have been ended from elsewhere; the work always completes
    // Only after wait(), because destroying a QThread that still runs aborts the program. The wait
    // also makes the worker's last writes, result and the caller's reason text, visible to this
    // thread.
    delete thread;
    setBusy(false);
    return result;
}

} // namespace vlm
