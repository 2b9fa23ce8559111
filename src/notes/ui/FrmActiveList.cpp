/*
 * Edits the contact notes of one card and the file that a note may carry. The constructor builds
 * the controls and hands them to the base class as bindings, commands and prompts; FormShow then
 * runs the query for PubCustID, so that field has to be set before the window is shown. Adding or
 * removing a file changes the note's descriptive fields and the pair m_attachmentPending and
 * m_pendingAttachment, and writeRecord later sends note and file to the database in one
 * transaction. Saving out and opening both go through currentAttachment, which prefers pending
 * bytes to stored ones.
 */
#include "notes/ui/FrmActiveList.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/PubUnitUi.h"
#include "notes/ContactNotes.h"
#include "notes/ui/NotesParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace vlm {

namespace {
const QString kInfo = QStringLiteral("Information");
const QString kCaption = QStringLiteral("Contact History Manager");
} // namespace

TFrm_ActiveList::TFrm_ActiveList(QWidget* parent)
    : RecordEditorFrame(parent)
{
    setObjectName(QStringLiteral("Frm_ActiveList"));
    setWindowTitle(kCaption);
    // No title-bar buttons: the window is left through Close, which hands the note back.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    keyPreview = true;

    Ads_ActiveList = new DataSet(conn(), this);
    Ads_ActiveList->setObjectName(QStringLiteral("Ads_ActiveList"));
    Ads_ActiveList->setBaseTable(QStringLiteral("ActiveList"), QStringLiteral("ids"));
    // A second data set for the type list, so that filling the combo does not disturb the notes
    // query held by Ads_ActiveList.
    Ads_Temp = new DataSet(conn(), this);
    Ads_Temp->setObjectName(QStringLiteral("Ads_Temp"));

    // Has to run before parts is filled: the table below copies the widget pointers, and they are
    // null until the controls exist.
    buildWindow();
    connect(Ads_ActiveList, &DataSet::beforePost, this, &TFrm_ActiveList::Ads_ActiveListBeforePost);

    Parts parts;
    parts.records = Ads_ActiveList;
    // Edt_FileSize is bound although it is hidden; the size the user sees is the text that
    // recordShown writes into Lbl_FileInfo.
    parts.fields = {{Cb_Type, QStringLiteral("ActiveType")},
                    {Dt_Time, QStringLiteral("ActiveDate")},
                    {Edt_Memo, QStringLiteral("ActiveMemo")},
                    {Edt_AttachFile, QStringLiteral("AFName")},
                    {Edt_FileSize, QStringLiteral("ActiveFileSize")}};
    parts.commands = {Btn_New, Btn_Edit, Btn_del, Btn_Save, Btn_Cancel, Btn_Close, {Sbtn_Delete}};
    // Only Add and Del change the attached file; the saved-out and opened file works in every mode.
    parts.changingOnly = {Cb_Type, Dt_Time, Btn_AddFile, Btn_ClearFile};
    parts.firstField = Cb_Type;
    parts.counter = m_counterPanel;
    parts.counterText = notesui::recordCounter;
    parts.hintPanel = m_hintPanel;
    parts.unsavedQuestion = QStringLiteral("The contact note has not been saved. Save it?");
    parts.deleteQuestion = QStringLiteral("Do you Confirm to Delete Current Record?");
    // parts is moved from here, so nothing may read it after this call.
    declareParts(std::move(parts));
}

TFrm_ActiveList::~TFrm_ActiveList() = default;

QString TFrm_ActiveList::fileFilter()
{
    return QStringLiteral("All Files (*);;Office Files (*.xls *.cvs *.doc *.ppt);;Zip Files (*.rar *.zip *.jar)");
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TFrm_ActiveList::buildWindow()
{
    // Built in this order, so that Tab goes from the fields to the commands.
    QWidget* fields = buildFields();
    QWidget* commands = buildButtons();
    // The last three arguments are filled in by the call. m_hintPanel and m_counterPanel are null
    // before it, and the constructor copies both into its parts afterwards.
    StatusBar1 = notesui::layOutEditor(this, kCaption, fields, commands, 280, &Lbl_Title, &m_hintPanel, &m_counterPanel);

    setMinimumSize(620, 460);
    resize(680, 500);
}

// Creates the controls first and places them in the grid afterwards. Within the box Tab follows
// the order of creation, not the grid position, so moving a constructor call changes the keyboard
// path.
QWidget* TFrm_ActiveList::buildFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    Cb_Type = new QComboBox(box);
    Cb_Type->setObjectName(QStringLiteral("Cb_Type"));
    Cb_Type->setEditable(false);
    Cb_Type->setMinimumContentsLength(14);
    Dt_Time = new DateTimeField(box);
    Dt_Time->setObjectName(QStringLiteral("Dt_Time"));
    Edt_Memo = new QPlainTextEdit(box);
    Edt_Memo->setObjectName(QStringLiteral("Edt_Memo"));
    // Tab leaves the memo instead of typing a tab character into it, which keeps the keyboard path
    // through the fields unbroken.
    Edt_Memo->setTabChangesFocus(true);
    Edt_AttachFile = new QLineEdit(box);
    Edt_AttachFile->setObjectName(QStringLiteral("Edt_AttachFile"));
    Edt_FileSize = new QLineEdit(box);
    Edt_FileSize->setObjectName(QStringLiteral("Edt_FileSize"));
    Edt_FileSize->hide();
    Lbl_FileInfo = new QLabel(QStringLiteral("File Size:"), box);
    Lbl_FileInfo->setObjectName(QStringLiteral("Lbl_FileInfo"));
    Lbl_FileInfo->setTextFormat(Qt::PlainText);

    Sbtn_Open = notesui::makeFlatButton("Sbtn_Open", "attach_open", QStringLiteral("Open Current Attached File"), box);
    Sbtn_SaveAs = notesui::makeFlatButton("Sbtn_SaveAs", "attach_save", QStringLiteral("Save as Current Attached File"), box);
    Btn_AddFile = notesui::makeButton("Btn_AddFile", QStringLiteral("&Add"), QStringLiteral("Add an Attached File(Alt-A)"), box);
    Btn_ClearFile = notesui::makeButton("Btn_ClearFile", QStringLiteral("Del (&T)"),
                                        QStringLiteral("Del Current Attached File(Alt-T)"), box);

    grid->addWidget(notesui::fieldLabel(QStringLiteral("Action T&ype"), Cb_Type, box), 0, 0);
    grid->addWidget(Cb_Type, 0, 1);
    // A doubled ampersand shows as one, and a single one marks the shortcut letter: this label
    // reads "Date & Time" with M as its key.
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Date && Ti&me"), Dt_Time, box), 0, 2, Qt::AlignRight);
    grid->addWidget(Dt_Time, 0, 3);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Act&ion Note"), Edt_Memo, box), 1, 0, Qt::AlignTop);
    // Row 1, column 1, one row high and three columns wide. Row 1 is also the only one given a
    // stretch below, so the memo takes the extra height when the window grows.
    grid->addWidget(Edt_Memo, 1, 1, 1, 3);

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(4);
    fileRow->addWidget(Edt_AttachFile, 1);
    fileRow->addWidget(Sbtn_Open);
    fileRow->addWidget(Sbtn_SaveAs);
    fileRow->addWidget(Btn_AddFile);
    fileRow->addWidget(Btn_ClearFile);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Attac&hed File"), Edt_AttachFile, box), 2, 0);
    grid->addLayout(fileRow, 2, 1, 1, 3);
    grid->addWidget(Lbl_FileInfo, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    // Only the file buttons are connected here; the record commands reach the base class through
    // parts.commands.
    connect(Btn_AddFile, &QPushButton::clicked, this, &TFrm_ActiveList::Btn_AddFileClick);
    connect(Btn_ClearFile, &QPushButton::clicked, this, &TFrm_ActiveList::Btn_ClearFileClick);
    connect(Sbtn_SaveAs, &QToolButton::clicked, this, &TFrm_ActiveList::Sbtn_SaveAsClick);
    connect(Sbtn_Open, &QToolButton::clicked, this, &TFrm_ActiveList::Sbtn_OpenClick);
    return box;
}

QWidget* TFrm_ActiveList::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    row->addWidget(makeNavigator(bar, true));
    row->addStretch(1);

    Btn_del = notesui::makeButton("Btn_del", QStringLiteral("&Del"), QStringLiteral("Del Current Record(Alt-D)"), bar);
    Btn_New = notesui::makeButton("Btn_New", QStringLiteral("&New"), QStringLiteral("Add a new Record(Alt-N)"), bar);
    Btn_Edit = notesui::makeButton("Btn_Edit", QStringLiteral("&Edit"), QStringLiteral("Edit Current Record(Alt-E)"), bar);
    Btn_Save = notesui::makeButton("Btn_Save", QStringLiteral("&Save"), QStringLiteral("Save Current Record(Alt-S)"), bar);
    Btn_Cancel = notesui::makeButton("Btn_Cancel", QStringLiteral("&Cancel"),
                                     QStringLiteral("Cancel Current Operation(Alt-C)"), bar);
    Btn_Close = notesui::makeButton("Btn_Close", QStringLiteral("C&lose"), QStringLiteral("Close the Window(Alt-L)"), bar);
    for (QPushButton* b : {Btn_del, Btn_New, Btn_Edit, Btn_Save, Btn_Cancel, Btn_Close})
        row->addWidget(b);
    Sbtn_Delete = notesui::makeFlatButton("Sbtn_Delete", "delete", QStringLiteral("Delete Current  Record"), bar);
    // Never shown, but it still has to be created, because the constructor puts its pointer among
    // the commands.
    Sbtn_Delete->hide();
    return bar;
}

// ---------------------------------------------------------------------------------------------
// Showing and modes

void TFrm_ActiveList::FormShow()
{
    // The choices are loaded before the notes are opened. The combo is not editable and can show
    // only text that is in its list, so a note shown earlier would find no entry for its type.
    FillComboFromQuery(Cb_Type, Ads_Temp, QStringLiteral("select Action_Name from ActionType order by Code_order"));
    Pub_ActiveListWhere = QStringLiteral(" where custid=%1").arg(PubCustID);
    // Closing first lets a later showing of the same window run the query again with a different
    // PubCustID.
    Ads_ActiveList->close();
    Ads_ActiveList->setSql(ContactNotes::editorQuery());
    Ads_ActiveList->setParams(ContactNotes::cardParams(PubCustID));
    Ads_ActiveList->open();
    // The result of locate is not looked at, so a note that is not among this card's rows causes
    // no message here.
    if (PubActionID != 0)
        Ads_ActiveList->locate(QStringLiteral("ids"), PubActionID);
    // Viewing is set before the new note is started; the other way round, this call would override
    // the mode that addRecord had chosen.
    setMode(Mode::Viewing);
    if (Pub_AddRecord == 1)
        addRecord();
}

// The parameter has no name because the path box is read-only whatever the mode is.
void TFrm_ActiveList::modeChanged(Mode)
{
    Edt_AttachFile->setReadOnly(true); // only Add and Del change the attached file
}

// Forgets a waiting file change. The flag has to go together with the value: an invalid value with
// the flag still set means that the stored file is to be removed.
void TFrm_ActiveList::dropPending()
{
    m_attachmentPending = false;
    m_pendingAttachment = QVariant();
}

// ---------------------------------------------------------------------------------------------
// Data set events

void TFrm_ActiveList::newRecordDefaults()
{
    Ads_ActiveList->setValue(QStringLiteral("ActiveDate"), dateTimeToDb(Services::clock().now()));
    Ads_ActiveList->setValue(QStringLiteral("ActiveType"), QStringLiteral("Meeting"));
    Ads_ActiveList->setValue(QStringLiteral("AFName"), QString(QLatin1String("")));
    // With the flag at 0, currentAttachment reports no file for the new note until
    // Btn_AddFileClick sets it to 1.
    Ads_ActiveList->setValue(QStringLiteral("AFileFlag"), 0);
    Ads_ActiveList->setValue(QStringLiteral("ActiveFileSize"), 0);
}

// The card's key is set at posting time rather than among the new-record defaults, so an edited
// note receives it as well as a new one.
void TFrm_ActiveList::Ads_ActiveListBeforePost()
{
    Ads_ActiveList->setValue(QStringLiteral("CustId"), PubCustID);
}

void TFrm_ActiveList::recordShown()
{
    const bool open = Ads_ActiveList->isOpen();
    qint64 size = 0;
    // The fields are read only when there is a record to read. The first note of an empty card may
    // still count 0 rows while it is being entered, so the Insert state is accepted too; otherwise
    // the size stays 0.
    if (open && (Ads_ActiveList->recordCount() > 0 || Ads_ActiveList->state() == DataSet::Insert))
        size = Ads_ActiveList->value(QStringLiteral("ActiveFileSize")).toLongLong();
    Lbl_FileInfo->setText(QStringLiteral("File Size: ") + ContactNotes::sizeText(size));
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrm_ActiveList::writeRecord()
{
    Database& db = conn();
    // The note and its file are written together, or neither is.
    Transaction transaction(db);
    Ads_ActiveList->post();
    // Without a pending change the stored bytes are left alone, so editing only the memo does not
    // rewrite the file. A removal passes through here as well, with an invalid value.
    if (m_attachmentPending) {
        // The key is read after the post, so that a new note's row exists before its file is
        // stored under that key.
        const qint64 ids = Ads_ActiveList->value(QStringLiteral("ids")).toLongLong();
        ContactNotes::storeAttachment(db, ids, m_pendingAttachment);
    }
    // Reached only when both writes have returned normally; an exception from either one skips it.
    // The pending pair is not cleared here, which is left to dropPending.
    transaction.commit();
}

void TFrm_ActiveList::Btn_AddFileClick()
{
    // This is a public slot, so the mode is checked here too and not left to the button being
    // disabled.
    if (ViewFlag == 1)
        return;
    const QString path = Services::prompts().openFileName(QStringLiteral("Add a File..."),
                                                          Edt_AttachFile->text(), fileFilter());
    // An empty path is taken as a cancelled dialog, and a file chosen earlier stays pending.
    if (path.isEmpty())
        return;
    // Read first: a file that cannot be stored leaves the note as it was.
    ContactNotes::FileRead read = ContactNotes::readFileToAttach(path, ContactNotes::maxAttachmentBytes(conn()));
    if (!read.ok) {
        ShowMsg(read.error, kInfo, QStringLiteral("ok"));
        return;
    }
    const qint32 size = qint32(read.bytes.size());
    // Choosing a second file before saving replaces the first: only the last bytes are kept, and
    // nothing has been written to the database yet.
    m_attachmentPending = true;
    // A variant holding an empty byte array is still valid, so a file of 0 bytes counts as
    // attached and not as removed.
    m_pendingAttachment = QVariant(read.bytes);
    Ads_ActiveList->setValue(QStringLiteral("AFName"), path);
    Ads_ActiveList->setValue(QStringLiteral("AFileFlag"), 1);
    Ads_ActiveList->setValue(QStringLiteral("ActiveFileSize"), size);
    // This field receives the length of the file, not its content; the content waits in
    // m_pendingAttachment.
    Ads_ActiveList->setValue(ContactNotes::kFileBytesField, qint64(size));
    Edt_AttachFile->setText(path);
    // The label starts with "File info: " right after a file is added, and with "File Size: " once
    // recordShown writes it again.
    Lbl_FileInfo->setText(QStringLiteral("File info: ") + ContactNotes::sizeText(size));
}

void TFrm_ActiveList::Btn_ClearFileClick()
{
    if (ViewFlag == 1)
        return;
    if (ShowMsg(QStringLiteral("Do you Confirm to Delete the Attached File?"), kInfo, QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    // The flag with an invalid value stands for a removal. The stored bytes stay in the database
    // until writeRecord passes that value on.
    m_attachmentPending = true;
    m_pendingAttachment = QVariant();
    Ads_ActiveList->setValue(QStringLiteral("AFName"), QVariant());
    // Clearing the flag makes currentAttachment answer "no file" at once, even while the stored
    // bytes still exist.
    Ads_ActiveList->setValue(QStringLiteral("AFileFlag"), 0);
    Ads_ActiveList->setValue(QStringLiteral("ActiveFileSize"), 0);
    Ads_ActiveList->setValue(ContactNotes::kFileBytesField, QVariant());
}

QVariant TFrm_ActiveList::currentAttachment() const
{
    // An empty list has no current note, except while its first one is being entered.
    if (!Ads_ActiveList->isOpen() || (Ads_ActiveList->isEmpty() && Ads_ActiveList->state() != DataSet::Insert))
        return {};
    // The flag is tested before the pending bytes, so a note without a file and a note whose file
    // has just been removed both end here.
    if (!Ads_ActiveList->value(QStringLiteral("AFileFlag")).toBool())
        return {};
    if (m_attachmentPending)
        return m_pendingAttachment;
    // A new note with nothing pending has no stored row yet, so the database is not asked.
    if (Ads_ActiveList->state() == DataSet::Insert)
        return {};
    const QVariant stored = ContactNotes::storedAttachment(conn(), Ads_ActiveList->value(QStringLiteral("ids")).toLongLong());
    // A note marked as having a file whose bytes are missing holds an empty file.
    return stored.isValid() ? stored : QVariant(QByteArray(""));
}

void TFrm_ActiveList::Sbtn_SaveAsClick()
{
    const QVariant bytes = currentAttachment();
    if (!bytes.isValid())
        return;
    // The suggested name is AFName, which Btn_AddFileClick filled with the full path of the chosen
    // file.
    const QString path = Services::prompts().saveFileName(QStringLiteral("Attach File Save As ..."),
                                                          Ads_ActiveList->text(QStringLiteral("AFName")), fileFilter());
    if (path.isEmpty())
        return;
    if (!ContactNotes::saveAttachmentAs(path, bytes.toByteArray()))
        ShowMsg(QStringLiteral("This File Can not be Saved!"), kInfo, QStringLiteral("ok"));
}

void TFrm_ActiveList::Sbtn_OpenClick()
{
    const QVariant bytes = currentAttachment();
    if (!bytes.isValid())
        return;
    // The other program gets a copy, and nothing here reads it back, so changes made in that
    // program do not reach the note.
    const QString copy = ContactNotes::temporaryCopy(bytes.toByteArray(), Ads_ActiveList->text(QStringLiteral("AFName")));
    // An empty name means that the copy could not be made; the desktop is then not asked, and both
    // failures give the same message.
    if (copy.isEmpty() || !Services::desktop().openFile(copy))
        ShowMsg(QStringLiteral("This File Can not be Opened!"), kInfo, QStringLiteral("ok"));
}

void TFrm_ActiveList::leaving()
{
    // Both conditions must hold before the opener's field is touched: with no current note it
    // keeps the value it had. The field must still exist when the window is left.
    if (PubActiveRecno)
        if (const std::optional<qint32> key = currentKey())
            *PubActiveRecno = *key;
}

// ---------------------------------------------------------------------------------------------
// What the window shows

QString TFrm_ActiveList::statusHintText() const { return m_hintPanel->text(); }

QString TFrm_ActiveList::recordCounterText() const { return m_counterPanel->text(); }

} // namespace vlm
