/*
 * Lets the user tick parts of the database and clears them after a typed confirmation.
 * BitBtn2Click drives the run in a strict order: the word is checked, a backup is offered, the
 * ticked parts are cleared, and databaseInitialized tells listeners to read again. A refusal or
 * failure at any step ends the run before the signal. The rows of the check list stand for the
 * InitPart values by position, and tickedParts and Chk_ListBoxClickCheck both depend on that.
 */
#include "admin/ui/FrmInitDB.h"

#include "admin/ui/AdminParts.h"
#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/VlmApplication.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");

// Turns every typed letter into a capital, as the box for the confirming word must.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override
    {
        // The line edit takes over the text as changed here, so a typed "ok" stands as "OK". Other
        // words are accepted too; isInitConfirmation judges them when the button is pressed.
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TFrm_InitDB::TFrm_InitDB(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("Frm_InitDB"));
    setWindowTitle(QStringLiteral("Initialize Database"));
    // The widgets must exist before FormCreate, which ticks the items of the list.
    buildWindow();
    FormCreate();
}

void TFrm_InitDB::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(adminui::makeHeaderStrip(QStringLiteral("Initialize Database"), this, &Lbl_Header));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    body->setSpacing(6);
    body->addWidget(plainLabel(QStringLiteral("Initialize Database will clear all business card records."), this));
    body->addWidget(plainLabel(QStringLiteral(" You may choose the operation following :"), this));

    Chk_ListBox = new QListWidget(this);
    Chk_ListBox->setObjectName(QStringLiteral("Chk_ListBox"));
    // The order is fixed by InitPart: row i is read as part i, so a text moved here without its
    // enum value would clear the wrong part.
    const QStringList items{
        QStringLiteral("Clear Business Card Types"),
        QStringLiteral("Clear Business Card Records and Images"),
        QStringLiteral("Clear History Contact Records"),
        QStringLiteral("Clear Reminder Records"),
        QStringLiteral("Clear Group E-mail  Records"),
    };
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, Chk_ListBox);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // An item shows a check box once it has a check state, so this is needed even for unticked
        // items.
        item->setCheckState(Qt::Unchecked);
    }
    // Every item shows without scrolling, and no more room is taken.
    Chk_ListBox->setSpacing(2);
    // With a size hint of 20 and a spacing of 2 a row takes 24 pixels; five rows take 120, and a
    // frame 1 pixel wide plus the spare 4 make the height 126.
    const int rowHeight = Chk_ListBox->sizeHintForRow(0) + 2 * Chk_ListBox->spacing();
    Chk_ListBox->setFixedHeight(rowHeight * int(items.size()) + 2 * Chk_ListBox->frameWidth() + 4);
    Chk_ListBox->setCurrentRow(0);
    // Connected after the filling, so setting the first states does not call the slot.
    connect(Chk_ListBox, &QListWidget::itemChanged, this, &TFrm_InitDB::Chk_ListBoxClickCheck);

    BitBtn3 = adminui::makeButton("BitBtn3", QStringLiteral("Select all"), QString(), this);
    // An auto-default button takes over Enter while it has the focus; this leaves Enter to
    // "Initialize".
    BitBtn3->setAutoDefault(false);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(8);
    listRow->addWidget(Chk_ListBox, 1);
    listRow->addWidget(BitBtn3, 0, Qt::AlignTop);
    body->addLayout(listRow);

    body->addSpacing(8);
    body->addWidget(plainLabel(QStringLiteral("If you are sure to initialize the database,"), this));
    body->addWidget(plainLabel(QStringLiteral("Please type the word 'OK'  in the text box"), this));
    body->addWidget(plainLabel(QStringLiteral("And then press the button 'Initialize'."), this));

    Edt_OK = new QLineEdit(this);
    Edt_OK->setObjectName(QStringLiteral("Edt_OK"));
    Edt_OK->setMaxLength(10);
    Edt_OK->setValidator(new CapitalsValidator(Edt_OK));
    // Ten wide letters, matching the maximum length of 10 set above.
    Edt_OK->setMaximumWidth(Edt_OK->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")) + 16);
    body->addWidget(Edt_OK);
    body->addStretch(1);
    layout->addLayout(body, 1);

    BitBtn2 = adminui::makeButton("BitBtn2", QStringLiteral("Initialize"), QString(), this);
    BitBtn2->setDefault(true);
    BitBtn1 = adminui::makeButton("BitBtn1", QStringLiteral("Close"), QString(), this);
    BitBtn1->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_InitDB::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_InitDB::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_InitDB::BitBtn1Click);

    setTabOrder(Chk_ListBox, BitBtn3);
    setTabOrder(BitBtn3, Edt_OK);
    setTabOrder(Edt_OK, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
    Chk_ListBox->setFocus();

    setMinimumSize(440, 340);
    resize(480, 370);
}

// The window opens with every part ticked, by the same path as "Select all".
void TFrm_InitDB::FormCreate() { BitBtn3Click(); }

InitParts TFrm_InitDB::tickedParts() const
{
    InitParts parts{};
    // kInitPartCount must not exceed the number of rows, since item() returns null past the end.
    for (int i = 0; i < kInitPartCount; ++i)
        parts[size_t(i)] = Chk_ListBox->item(i)->checkState() == Qt::Checked;
    return parts;
}

void TFrm_InitDB::Chk_ListBoxClickCheck(QListWidgetItem* item)
{
    // Cards and their notes go with their categories; each can still be unticked afterwards.
    if (Chk_ListBox->row(item) != int(InitPart::CardTypes) || item->checkState() != Qt::Checked)
        return;
    // Each change made here emits itemChanged and enters this slot again, but for another row, so
    // the nested call returns at the test above. Unticking the categories leaves these two as they
    // are.
    Chk_ListBox->item(int(InitPart::CardsAndImages))->setCheckState(Qt::Checked);
    Chk_ListBox->item(int(InitPart::ContactNotes))->setCheckState(Qt::Checked);
}

void TFrm_InitDB::BitBtn3Click()
{
    for (int i = 0; i < Chk_ListBox->count(); ++i)
        Chk_ListBox->item(i)->setCheckState(Qt::Checked);
}

void TFrm_InitDB::BitBtn2Click()
{
    // Checked first, so that neither the backup question nor any clearing is reached without the
    // word.
    if (!isInitConfirmation(Edt_OK->text())) {
        ShowMsg(QStringLiteral("Please type the word \"OK\" in the text box."), kInfo, QStringLiteral("ok"));
        Edt_OK->setFocus();
        return;
    }
    // False means the user gave up or the copy failed; the database has not been touched by then.
    if (!offerBackup())
        return;
    try {
        // The ticks are read only now, after the dialogs, so the run uses the state of the list at
        // this moment.
        initializeDatabase(conn(), tickedParts());
    } catch (const DbError& e) {
        showError(QStringLiteral("The database was not initialized; nothing was cleared.\n") + e.message());
        return;
    }
    // Emitted before the closing message, so directly connected listeners have already run when it
    // appears.
    Q_EMIT databaseInitialized();
    ShowMsg(QStringLiteral("Initialize Finished!"), kInfo, QStringLiteral("ok"));
}

bool TFrm_InitDB::offerBackup()
{
    // Any answer other than yes goes on without a backup, and so returns true.
    if (ShowMsg(QStringLiteral("Do you want to make a backup copy of the database before it is initialized?"),
                kInfo, QStringLiteral("yesno"))
        != MsgYes)
        return true;
    const QString folder = backupFolder(shared().AppFolder);
    QDir().mkpath(folder); // when it cannot be made the dialog starts where it can
    const QString target = Services::prompts().saveFileName(
        QStringLiteral("Backup Database File"),
        QDir(folder).filePath(initBackupFileName(Services::clock().now())),
        QStringLiteral("Business Card Database (*.vlm)"), QStringLiteral("vlm"));
    // Giving up the file dialog after asking for a backup stops the whole run; it does not count
    // as declining the backup.
    if (target.isEmpty())
        return false;
    QString error;
    // The copy is taken through the open connection, and a failure must return false so that
    // nothing is cleared without the backup the user asked for.
    if (!backupOpenDatabase(conn(), target, &error)) {
        ShowMsg(QStringLiteral("The backup could not be made, so nothing was cleared.\n") + error, kInfo,
                QStringLiteral("error"));
        return false;
    }
    return true;
}

void TFrm_InitDB::BitBtn1Click() { close(); }

} // namespace vlm
