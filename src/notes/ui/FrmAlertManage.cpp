/*
 * Edits reminders: when an action is due, how long ahead to warn, and which sound to play how
 * often. The constructor creates the data set and the sound player, builds the controls and passes
 * their bindings to the base class; FormShow then opens the query with Pub_AlertWhere appended, so
 * that text has to be set before the window is shown. Browse and the default music menu write the
 * chosen path into the PlayPath field, while Play takes it from the bound edit box. Playflag links
 * Play to Stop, and leaving silences the player and reports the current key through
 * PubAlertManageRecno.
 */
#include "notes/ui/FrmAlertManage.h"

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/PubUnitUi.h"
#include "notes/ui/NotesParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <limits>

namespace vlm {

namespace {
const QString kInfo = QStringLiteral("Information");
const QString kCaption = QStringLiteral("Business Notes Reminder Manager");

// Makes a spin box whose range also limits values set by code: Qt moves a value outside it to the
// nearest end, so 75 set on a box from 0 to 59 becomes 59.
QSpinBox* numberEditor(const char* name, int low, int high, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromUtf8(name));
    s->setRange(low, high);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    s->setAlignment(Qt::AlignRight);
    return s;
}
} // namespace

TFrm_AlertManage::TFrm_AlertManage(QWidget* parent)
    : RecordEditorFrame(parent)
{
    setObjectName(QStringLiteral("Frm_AlertManage"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    keyPreview = true;

    Ads_AlertList = new DataSet(conn(), this);
    Ads_AlertList->setObjectName(QStringLiteral("Ads_AlertList"));
    Ads_AlertList->setBaseTable(QStringLiteral("AlertList"), QStringLiteral("Ids"));
    // Used for the type list only, so that filling the combo leaves the reminder query alone.
    Ads_Temp = new DataSet(conn(), this);
    Ads_Temp->setObjectName(QStringLiteral("Ads_Temp"));
    // m_player owns the player and Mp1 is a plain pointer to the same object, so Mp1 must not be
    // deleted and is valid only as long as m_player holds it.
    m_player = Services::sound().createPlayer();
    Mp1 = m_player.get();

    // The controls must exist before the binding table below copies their pointers.
    buildWindow();

    Parts parts;
    parts.records = Ads_AlertList;
    // Each name has to be a column of the select in FormShow. Ids, AlertDelay and Passflag are
    // selected there too but have no control here.
    const QList<QPair<QWidget*, const char*>> bindings{
        {Cb_Type, "Alerttype"},          {Chk_Finished, "Finishflag"},      {Dt_AlertTime, "AlertDate"},
        {Chk_AlertFlag, "NeedAlertFlag"}, {Edt_Hour, "AlertBeforeHour"},    {Edt_Minute, "AlertBeforeMinute"},
        {Edt_Second, "AlertBeforeSecond"}, {Edt_FilePath, "PlayPath"},      {Edt_PlayTimes, "PlayTimes"},
        {Edt_Content, "AlertMemo"},
    };
    for (const auto& [widget, field] : bindings)
        parts.fields.append({widget, QString::fromUtf8(field)});
    parts.commands = {Btn_New, Btn_Edit, Btn_Del, Btn_Save, Btn_Cancel, Btn_Close, {sBtn_Delete}};
    // The sound can be tried in every mode, and chosen only while adding or editing.
    parts.changingOnly = {Btn_Browse, Btn_music};
    parts.firstField = Cb_Type;
    parts.counter = m_counterPanel;
    parts.counterText = notesui::recordCounter;
    parts.hintPanel = m_hintPanel;
    parts.unsavedQuestion = QStringLiteral("The reminder has not been saved. Save it?");
    parts.deleteQuestion = QStringLiteral("Do you Confirm to Delete Current Record?");
    // parts is moved from here and must not be read afterwards.
    declareParts(std::move(parts));
}

TFrm_AlertManage::~TFrm_AlertManage() = default;

QString TFrm_AlertManage::defaultMusicPath(int n)
{
    // For n = 3 this gives AppFolder followed by "Resource/Music/VLQR_3.mp3". No separator is
    // added, so AppFolder has to end with one. The number is put into the literal before the two
    // texts are joined, so a percent sign in the folder name is not taken for a placeholder.
    return shared().AppFolder + QStringLiteral("Resource/Music/VLQR_%1.mp3").arg(n);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TFrm_AlertManage::buildWindow()
{
    // Built in this order, so that Tab goes from the fields to the commands.
    QWidget* fields = buildFields();
    QWidget* commands = buildButtons();
    // The null stands where the contact notes window passes its title label; this window keeps no
    // pointer to one.
    StatusBar1 = notesui::layOutEditor(this, kCaption, fields, commands, 300, nullptr, &m_hintPanel, &m_counterPanel);

    setMinimumSize(640, 520);
    resize(700, 560);
}

QWidget* TFrm_AlertManage::buildFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    Cb_Type = new QComboBox(box);
    Cb_Type->setObjectName(QStringLiteral("Cb_Type"));
    Cb_Type->setEditable(true);
    // The user may type a type that is not in the list. The text stays in the edit part and is not
    // added to the choices.
    Cb_Type->setInsertPolicy(QComboBox::NoInsert);
    Cb_Type->setMinimumContentsLength(14);
    Chk_Finished = new QCheckBox(QStringLiteral("&Action Finished"), box);
    Chk_Finished->setObjectName(QStringLiteral("Chk_Finished"));
    Dt_AlertTime = new DateTimeField(box);
    Dt_AlertTime->setObjectName(QStringLiteral("Dt_AlertTime"));
    Chk_AlertFlag = new QCheckBox(QStringLiteral("&Reminde Needed"), box);
    Chk_AlertFlag->setObjectName(QStringLiteral("Chk_AlertFlag"));

    auto* ahead = new QGroupBox(QStringLiteral("Reminde Ahead"), box);
    ahead->setObjectName(QStringLiteral("Grp_Ahead"));
    auto* aheadRow = new QHBoxLayout(ahead);
    Edt_Hour = numberEditor("Edt_Hour", 0, 71, ahead);
    Edt_Minute = numberEditor("Edt_Minute", 0, 23, ahead);
    Edt_Second = numberEditor("Edt_Second", 0, 59, ahead);
    aheadRow->addWidget(notesui::fieldLabel(QStringLiteral("&Hour"), Edt_Hour, ahead));
    aheadRow->addWidget(Edt_Hour);
    aheadRow->addSpacing(12);
    aheadRow->addWidget(notesui::fieldLabel(QStringLiteral("Minu&te"), Edt_Minute, ahead));
    aheadRow->addWidget(Edt_Minute);
    aheadRow->addSpacing(12);
    aheadRow->addWidget(notesui::fieldLabel(QStringLiteral("Sec&ond"), Edt_Second, ahead));
    aheadRow->addWidget(Edt_Second);
    aheadRow->addStretch(1);

    Edt_FilePath = new QLineEdit(box);
    Edt_FilePath->setObjectName(QStringLiteral("Edt_FilePath"));
    Act_Play = new QAction(QIcon(QStringLiteral(":/icons/sound_play.svg")), QStringLiteral("Play"), this);
    Act_Play->setObjectName(QStringLiteral("Act_Play"));
    Act_Play->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Act_Play->setShortcutContext(Qt::WindowShortcut);
    Act_Stop = new QAction(QIcon(QStringLiteral(":/icons/sound_stop.svg")), QStringLiteral("Stop"), this);
    Act_Stop->setObjectName(QStringLiteral("Act_Stop"));
    // Ctrl+S stops the sound in this window; saving the record is on Alt-S.
    Act_Stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Act_Stop->setShortcutContext(Qt::WindowShortcut);
    // The actions sit in no menu, so they must be added to the window itself for their shortcuts
    // to work.
    addAction(Act_Play);
    addAction(Act_Stop);
    Act << Act_Play << Act_Stop;
    Btn_Play = notesui::makeFlatButton("Btn_Play", "sound_play", QStringLiteral("Play"), box);
    Btn_Stop = notesui::makeFlatButton("Btn_Stop", "sound_stop", QStringLiteral("Stop"), box);
    Btn_Browse = notesui::makeButton("Btn_Browse", QStringLiteral("Browse"),
                                     QStringLiteral("Load Play Music from Other File(Alt-B)"), box);
    Btn_music = notesui::makeButton("Btn_music", QStringLiteral("De&fault Music"),
                                    QStringLiteral("Load the Default Music File(Alt_F)"), box);
    buildMusicMenu();
    auto* musicRow = new QHBoxLayout;
    musicRow->setSpacing(4);
    musicRow->addWidget(Edt_FilePath, 1);
    musicRow->addWidget(Btn_Play);
    musicRow->addWidget(Btn_Stop);
    musicRow->addWidget(Btn_Browse);
    musicRow->addWidget(Btn_music);

    // The full int range keeps the box from altering a stored number. With Qt's default range of 0
    // to 99, a stored 150 would be shown as 99.
    Edt_PlayTimes = numberEditor("Edt_PlayTimes", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), box);
    Edt_PlayTimes->setMinimumWidth(90);
    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(Edt_PlayTimes);
    auto* timesHint = new QLabel(QStringLiteral(" 0: Loop  1:1 2:2..."), box);
    timesHint->setObjectName(QStringLiteral("Lbl_PlayTimesHint"));
    timesRow->addWidget(timesHint);
    timesRow->addStretch(1);

    Edt_Content = new QPlainTextEdit(box);
    Edt_Content->setObjectName(QStringLiteral("Edt_Content"));
    Edt_Content->setTabChangesFocus(true);

    grid->addWidget(notesui::fieldLabel(QStringLiteral("Action T&ype"), Cb_Type, box), 0, 0);
    grid->addWidget(Cb_Type, 0, 1);
    grid->addWidget(Chk_Finished, 0, 2);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Reminde Ti&me"), Dt_AlertTime, box), 1, 0);
    grid->addWidget(Dt_AlertTime, 1, 1);
    grid->addWidget(Chk_AlertFlag, 1, 2);
    grid->addWidget(ahead, 2, 0, 1, 3);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Play M&usic"), Edt_FilePath, box), 3, 0);
    grid->addLayout(musicRow, 3, 1, 1, 2);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("&Play Times"), Edt_PlayTimes, box), 4, 0);
    grid->addLayout(timesRow, 4, 1, 1, 2);
    grid->addWidget(notesui::fieldLabel(QStringLiteral("Act&ion Note"), Edt_Content, box), 5, 0, Qt::AlignTop);
    grid->addWidget(Edt_Content, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);

    // The buttons trigger the actions instead of calling the slots, so a click and its shortcut
    // take the same path, and disabling an action would stop both.
    connect(Btn_Play, &QToolButton::clicked, Act_Play, &QAction::trigger);
    connect(Btn_Stop, &QToolButton::clicked, Act_Stop, &QAction::trigger);
    connect(Act_Play, &QAction::triggered, this, &TFrm_AlertManage::Act_PlayExecute);
    connect(Act_Stop, &QAction::triggered, this, &TFrm_AlertManage::Act_StopExecute);
    connect(Btn_Browse, &QPushButton::clicked, this, &TFrm_AlertManage::Btn_BrowseClick);
    connect(Btn_music, &QPushButton::clicked, this, &TFrm_AlertManage::Btn_musicClick);
    return box;
}

// Builds the menu that Btn_musicClick pops up, with one entry for each default music number from 1
// to 9.
void TFrm_AlertManage::buildMusicMenu()
{
    PMnu_Music = new QMenu(this);
    PMnu_Music->setObjectName(QStringLiteral("PMnu_Music"));
    // Object names in menu order, read with n - 1: entry 1 is named Music11 and entry 6 Action11.
    // The array, the loop limit and the range test in chooseDefaultMusic have to change together.
    const char* names[] = {"Music11", "Music21", "Music31", "Music41", "Music51",
                           "Action11", "Music71", "Music81", "Music91"};
    for (int n = 1; n <= 9; ++n) {
        QAction* item = PMnu_Music->addAction(QStringLiteral("Music %1").arg(n));
        item->setObjectName(QString::fromUtf8(names[n - 1]));
        item->setIcon(QIcon(QStringLiteral(":/icons/music.svg")));
        // n is captured by value, so each entry keeps its own number; a reference would dangle
        // once the loop has ended.
        connect(item, &QAction::triggered, this, [this, n] { chooseDefaultMusic(n); });
    }
}

QWidget* TFrm_AlertManage::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    row->addWidget(makeNavigator(bar, true));
    row->addStretch(1);

    Btn_Del = notesui::makeButton("Btn_Del", QStringLiteral("&Del"), QStringLiteral("Del Current Record(Alt-D)"), bar);
    Btn_New = notesui::makeButton("Btn_New", QStringLiteral("&New"), QStringLiteral("Add a New Record(Alt-N)"), bar);
    Btn_Edit = notesui::makeButton("Btn_Edit", QStringLiteral("&Edit"), QStringLiteral("Edit Current Record(Alt-E)"), bar);
    Btn_Save = notesui::makeButton("Btn_Save", QStringLiteral("&Save"), QStringLiteral("Save Current Record(Alt-S)"), bar);
    Btn_Cancel = notesui::makeButton("Btn_Cancel", QStringLiteral("&Cancel"),
                                     QStringLiteral("Cancel Current Opteration(Alt-C)"), bar);
    Btn_Close = notesui::makeButton("Btn_Close", QStringLiteral("C&lose"), QStringLiteral("Close the Window(Alt-L)"), bar);
    for (QPushButton* b : {Btn_Del, Btn_New, Btn_Edit, Btn_Save, Btn_Cancel, Btn_Close})
        row->addWidget(b);
    sBtn_Delete = notesui::makeFlatButton("sBtn_Delete", "delete", QStringLiteral("Delete Current  Record"), bar);
    // The button is created and listed among the commands, but it is not shown.
    sBtn_Delete->hide();
    return bar;
}

// ---------------------------------------------------------------------------------------------
// Showing and modes

void TFrm_AlertManage::FormShow()
{
    // No sound has been started in this showing yet, so Stop does nothing until a Play succeeds.
    Playflag = false;
    FillComboFromQuery(Cb_Type, Ads_Temp, QStringLiteral("select Action_Name from ActionType order by Code_order"));
    // Closing first allows the window to be shown again with a different Pub_AlertWhere.
    Ads_AlertList->close();
    // Nothing is put between "AlertList" and Pub_AlertWhere, so a clause has to bring its own
    // leading space, as in " where ...". An empty text selects the whole table.
    Ads_AlertList->setSql(QStringLiteral("select Ids, AlertDate, Alerttype, PlayPath,PlayTimes, AlertMemo, AlertDelay, "
                                         "Finishflag,NeedAlertFlag, Passflag, AlertBeforeHour, AlertBeforeMinute, "
                                         "AlertBeforeSecond from AlertList")
                          + Pub_AlertWhere);
    Ads_AlertList->open();
    // 0 means that no particular reminder was asked for, so no search is made.
    if (PubAlertID != 0)
        Ads_AlertList->locate(QStringLiteral("Ids"), PubAlertID);
    setMode(Mode::Viewing);
}

// A reminder started at 10:00 is due at 10:00 with no time ahead, is unfinished, wants a warning
// and plays its sound twice. The type, the sound path and the memo are not preset.
void TFrm_AlertManage::newRecordDefaults()
{
    Ads_AlertList->setValue(QStringLiteral("AlertDate"), dateTimeToDb(Services::clock().now()));
    Ads_AlertList->setValue(QStringLiteral("Finishflag"), 0);
    Ads_AlertList->setValue(QStringLiteral("NeedAlertFlag"), 1);
    Ads_AlertList->setValue(QStringLiteral("Passflag"), 0);
    Ads_AlertList->setValue(QStringLiteral("PlayTimes"), 2);
    Ads_AlertList->setValue(QStringLiteral("AlertBeforeHour"), 0);
    Ads_AlertList->setValue(QStringLiteral("AlertBeforeMinute"), 0);
    Ads_AlertList->setValue(QStringLiteral("AlertBeforeSecond"), 0);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrm_AlertManage::Btn_BrowseClick()
{
    // The slot checks the mode itself, so a call that does not come from the button cannot change
    // the record while ViewFlag is 1.
    if (ViewFlag == 1)
        return;
    const QString path = Services::prompts().openFileName(
        QStringLiteral("Selected Music File"), Edt_FilePath->text(),
        QStringLiteral("All Support Files (*.mp3 *.wav *.midi *.mid);;All Files (*)"));
    // An empty path is taken as a cancelled dialog, and the sound chosen before is kept.
    if (path.isEmpty())
        return;
    // The path goes into the record's field and not straight into Edt_FilePath, which is bound to
    // that field.
    Ads_AlertList->setValue(QStringLiteral("PlayPath"), path);
}

void TFrm_AlertManage::Btn_musicClick()
{
    if (ViewFlag == 1)
        return;
    // The point (0, height) is the button's lower left corner, turned into screen coordinates
    // because popup expects those. popup returns at once, so the choice arrives later through
    // chooseDefaultMusic.
    PMnu_Music->popup(Btn_music->mapToGlobal(QPoint(0, Btn_music->height())));
}

void TFrm_AlertManage::chooseDefaultMusic(int n)
{
    // The mode is tested again, since the menu does not block and this method can also be called
    // directly. Numbers outside 1 to 9 have no menu entry and are ignored without a message.
    if (ViewFlag == 1 || n < 1 || n > 9)
        return;
    const QString path = defaultMusicPath(n);
    // The file is checked before the record is touched, so a missing default leaves the present
    // PlayPath as it was.
    if (QFileInfo(path).isFile()) {
        Ads_AlertList->setValue(QStringLiteral("PlayPath"), path);
        return;
    }
    ShowMsg(QStringLiteral("Sorry, The Default Music File %1 Can not be Found!").arg(n), kInfo, QStringLiteral("ok"));
}

void TFrm_AlertManage::Act_PlayExecute()
{
    // Taken from the edit box rather than from the stored row, so a sound can be heard before the
    // reminder is saved.
    const QString path = Edt_FilePath->text();
    // isFile is false for a folder as well as for a missing path, so both get this message.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMsg(QStringLiteral("The File(") + path + QStringLiteral(") isn't existent"), kInfo, QStringLiteral("ok"));
        return;
    }
    // play is tried only after open has succeeded, and a failure of either gives the same message.
    if (!Mp1->open(path) || !Mp1->play()) {
        ShowMsg(QStringLiteral("This File can not be Played!"), kInfo, QStringLiteral("ok"));
        return;
    }
    // Set only once the sound has started; Act_StopExecute relies on this to tell whether there is
    // something to stop.
    Playflag = true;
}

void TFrm_AlertManage::Act_StopExecute()
{
    if (!Edt_FilePath->text().isEmpty() && Playflag)
        Mp1->stop();
}

void TFrm_AlertManage::leaving()
{
    // Stops without looking at Playflag or the path, so no sound goes on after the window is left.
    Mp1->stop();
    // With no current reminder the opener's field is set to 0, unlike the contact notes window,
    // which leaves its field untouched. A null pointer means that the opener wants no answer.
    if (PubAlertManageRecno)
        *PubAlertManageRecno = currentKey().value_or(0);
}

// Reads the label itself, so the answer is the text on screen at this moment and not a copy kept
// elsewhere.
QString TFrm_AlertManage::statusHintText() const { return m_hintPanel->text(); }

QString TFrm_AlertManage::recordCounterText() const { return m_counterPanel->text(); }

} // namespace vlm
