#pragma once
// The program's main window: tool bar, menus, the greeting and birthday banners, the category
// tree and reminder list on the left, the card list, contact notes and card preview on the
// right, the status bar, the two timers and the notification-area icon. The panels are their
// own widgets; this class lays them out, owns the commands and runs the start-up sequence.
//
// The backup program finds the running main program by this window's caption, so the caption
// must never change.

#include "cards/CardList.h"
#include "notes/Birthday.h"

#include <QMainWindow>

#include <functional>
#include <QSystemTrayIcon>

class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class CardListPanel;
class TFrm_BCard;
enum class ListExportFormat;
class TFrm_Find;
class TFrm_Tautology;
class CardTypePanel;
class FadingBanner;
class TFrm_About;
class TFrm_SetPassword;
class NotesPanel;
class PreviewPanel;
class ReminderPanel;
class TReminderWatch;

class TFrm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget* parent = nullptr);
    ~TFrm_Main() override;

    // Status bar: panel 0 carries the messages of the tree and the list, panel 1 the counts
    // line, panel 2 the version.
    void setStatusMessage(const QString& text);
    // Panel 0 describes what the list shows now: the tree item's count or, for a search, the
    // list's. Every load of the list rewrites it.
    void describeList();
    // A hint in panel 0 that the user's next action replaces with the list's description.
    void showStatusHint(const QString& text);
    void clearStatusHint();
    void setStatusCounts(const QString& text);
    QString statusPanelText(int panel) const;

    // The search windows, made on first use and kept hidden between uses.
    TFrm_Find* findWindow();
    TFrm_Tautology* tautologyWindow();
    // Opens the card editor modally with its task, then refreshes the list.
    void openCardEditor(const CardQuery& where, qint64 pubIds, int doFlag);

    // Shows the window at the size and place it had when last closed, maximized the first time.
    void showAtLastPlace();
    // Stores the window's size and place, its layout and the splitter positions in the settings
    // file.
    void savePlaces() const;

    // The View menu's layouts (applyLayout()).
    static constexpr int kLayoutCount = 6;
    static bool layoutPlacesPanelsBeside(int layout) { return layout == kLayoutCount; }
    // The layout in force.
    int currentLayout() const { return m_layout; }
    // The layout a window of this inside height opens with the first time: layout 1 where the
    // notes and the preview have their full height below the card list's 15 rows, else layout 6.
    int layoutFor(int windowHeight) const;
    // Below the list the notes and the preview may shrink to this height, so that every layout
    // fits a short screen with the list's 15 rows (layout 6 gives them their room there).
    static constexpr int kLowerPanelsLeastHeight = 56;
    // What a title bar takes from the screen's height, before the window manager has said.
    static constexpr int kTitleBarAllowance = 32;

    // True once the show sequence has run; it runs on the first showing only.
    bool startUpDone() const { return m_startUpDone; }
    // Runs the show sequence now, while the window is still hidden, unless it has run already.
    // False when a password is set and the user gave up at the login (or it could not be read):
    // the program must then end without the window ever being shown. An error of a step is
    // raised after the login was asked; called again, it answers whether the login passed.
    bool runStartUp();

    // State kept for the run.
    QString DragRecordsWhere;      // the cards being dragged onto the tree
    int DragRecordsCtype = 0;      // the category the drag started from
    qint32 PubActiveRecno = 0;     // note to return to after the note editor closes
    qint32 PubAlertManageRecno = 0; // reminder to return to after the reminder editor closes
    // The coming birthdays the birthday banner announces, found once at the first showing.
    QList<RecBirthdayReminde> RemBirthday;
    int RemBirthdayCount = 0;

    // Tool bar, left to right.
    QToolBar* ToolBar1 = nullptr;
    QToolButton* Tbn_Add = nullptr;
    QToolButton* ToolButton8 = nullptr;
    QToolButton* ToolButton10 = nullptr; // hidden
    QToolButton* Tbn_Prior = nullptr;
    QToolButton* Tbn_Next = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* Tbn_Search = nullptr;
    QToolButton* Btn_Repetition = nullptr;
    QToolButton* Tbn_Export = nullptr;
    QToolButton* Tbn_Refresh = nullptr;
    QToolButton* Tbn_Print = nullptr;
    QToolButton* ToolButton4 = nullptr;
    QToolButton* Btn_Help = nullptr;

    // Drop-down menus of the tool bar, and the card list's pop-up menu.
    QMenu* Pop_MnuNewCard = nullptr;
    QMenu* Pop_RecDelete = nullptr;
    QMenu* pop_BtnExport = nullptr;
    QMenu* Pop_Print = nullptr;
    QMenu* PoP_View = nullptr;
    QMenu* PoP_BCList = nullptr;

    // Main menu. Every entry is a QAction named after its menu item (ExcelFile2, Exit1, ...).
    QMenuBar* MainMenu1 = nullptr;

    QStatusBar* StatusBar1 = nullptr;

    // Banner strip.
    QWidget* Pnl_TopMain = nullptr;
    FadingBanner* AAFT_Greeting = nullptr;
    FadingBanner* AAFT_Birthday = nullptr;
    QToolButton* SpeedButton11 = nullptr;

    // Main area. Each splitter sits between the panels it is named after.
    QSplitter* Spl_MainLeft = nullptr;    // left column | right area
    QWidget* Pnl_MainLeft = nullptr;
    QSplitter* Spl_LeftBottom = nullptr;  // tree above reminders
    CardTypePanel* cardTypePanel = nullptr;
    ReminderPanel* reminderPanel = nullptr;
    QWidget* Pnl_MainRight = nullptr;
    QSplitter* Spl_Right = nullptr;       // card list above the lower right area
    CardListPanel* cardListPanel = nullptr;
    QWidget* Pnl_RightBottom = nullptr;
    QSplitter* Spl_RightBottom = nullptr; // notes | preview
    NotesPanel* notesPanel = nullptr;
    PreviewPanel* previewPanel = nullptr;

    // The current card's contact notes and image; reloaded as the current card moves.
    DataSet* Ads_ActiveList = nullptr;
    DataSet* Ads_BCImage = nullptr;

    // The reminder list of the left column, and the watch over the coming reminders that the
    // reminder timer drives.
    DataSet* Ads_AlertList = nullptr;
    TReminderWatch* reminderWatch = nullptr;
    // Reads the coming reminders the timer watches; how many there are (at most 50).
    void LoadAlertRec();
    int AlertRecCount() const;

    QTimer* Timer_AlertList = nullptr;
    QTimer* Timer_Greeting = nullptr;
    QSystemTrayIcon* RzTrayIcon1 = nullptr;

    // Main-menu handlers, named after their entries.
public Q_SLOTS:
    void Exit1Click();
    void ExcelFile2Click();
    void TextFile2Click();
    void HtmlFile2Click();
    void CardType1Click();
    void CheckTautology1Click();
    void Help2Click();
    // The lookup list setup windows and database initialisation (FrmMainAdmin.cpp)
    void itleType1Click();
    void Importancelevel1Click();
    void ModefyInfoFromType1Click();
    void ModifyActionType1Click();
    void Initialize1Click();
    // Reads the tree, the card list with its notes, and the reminders again after the database
    // was initialized.
    void reloadAfterInitialize();
    // The password change window and the backup program (FrmMainPassword.cpp)
    void FieldC1Click();
    void DatabaseRestore1Click();

    // Card list commands
    void Tbn_PriorClick();
    void Tbn_NextClick();
    void Tbn_RefreshClick();
    void PMNU_DelCurRecClick();
    void PMNU_DelSelRecClick();
    void PMNU_DelAllRecClick();
    void PMNU_ClearTrashClick();
    // Category tree and the card list between them
    // Card editor entries
    void Tbn_AddClick();
    void AddanewCard1Click();
    void AddasameCompanyCard1Click();
    void Btn_BCardClick();
    void ViewBusinessCard1Click();

    void Tbn_SearchClick();
    void Btn_RepetitionClick();
    // Merging duplicate cards (FrmMainMerge.cpp): the merge window over the selected cards or the
    // groups of the last duplicate check, and taking the newest merge back.
    void MergeCards1Click();
    void UndoMerge1Click();
    void Tree_CtypeChange(int id, const QString& caption);
    void Tree_CtypeDragDrop(int targetId);
    void Grid_BCListDBBandedTableView1StartDrag(const QList<qint64>& ids);

    // Banners, help and the desktop commands (FrmMainBanners.cpp)
    void LoadRemBirthday();
    void AAFT_BirthdayClick();
    void SpeedButton11Click();
    void Timer_GreetingTimer();
    void Btn_HelpClick();
    void Homepage1Click();
    void ContactSupport1Click();
    void SendFeedback1Click();
    void About1Click();
    void Send1Click();
    void SendEmail2Click();
    void VisitWebsite1Click();
    // Contact notes and reminders (FrmMainNotes.cpp)
    void Btn_ContactClick();
    void AddContactMemo1Click();
    void Btn_ReminderClick();
    void SBtn_AllClick();
    void SBtn_MonClick();
    void SBtn_WeekClick();
    void SBtn_DayClick();
    void View11Click();
    void View21Click();
    void View31Click();
    void View41Click();
    void View51Click();
    void View61Click();
    // Lays the panels out as layout 1 to 6 of the view menu and marks it there. Layouts 1 to 5
    // keep the notes and the preview below the card list; layout 6 shows every panel with the
    // notes and the preview beside the list, for screens too short to hold them below it.
    void applyLayout(int layout);
    // The left column's width: wide enough for the reminder heading with its counter.
    int leftColumnWidth() const;
    // Print drop-down (FrmMainPrint.cpp)
    void PrintBusinessCard1Click();
    void Enveinop1Click();
    void EnvelopeNo71Click();
    // Report design entries of the Tools menu (FrmMainPrint.cpp)
    void BusinessCardPrintFormatSetup1Click();
    void NO71Click();
    void LABEL12Click();
    // Import and export (FrmMainInterchange.cpp)
    void Outlook1Click();
    void Excel1Click();
    void EXCELFile1Click();
    void TextFile1Click();
    void HTMLFile1Click();
    void VCardFile1Click();
    void VCard3File1Click();

    void RzTrayIcon1Activated(QSystemTrayIcon::ActivationReason reason);
    // Shows the window again after it was hidden to the notification area.
    void restoreFromTray();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Building the window
    void createToolBar();
    QToolButton* addToolButton(const char* name, const char* icon, const QString& caption,
                               const QString& hint);
    void createToolBarMenus();
    void createMainMenu();
    void createCardListMenu();
    void createBanner();
    void createMainArea();
    void createStatusBar();
    void createTimers();
    void createTrayIcon();
    void setUpTabOrder();
    QAction* addItem(QMenu* menu, const char* name, const char* text);

    // Creation: the shared state the window sets when it is made.
    void FormCreate();

    // The show sequence, run once before the window first becomes visible, step by step.
    void FormShow();
    void loadCategoryTree();     // the tree's panel fills this step
    void loadCardList();         // the card list's panel fills this step
    void loadReminderList();     // the reminder panel fills this step
    void loadCardPreview();      // the preview panel fills this step
    void readSettings();
    void restoreLayout();
    void restoreSplitters();
    // Where a splitter's handles are kept in the settings file.
    QString splitterKey(const QSplitter* splitter) const;
    // Turns the splitters between the card list and the notes and preview for the arrangement.
    void arrangeLowerPanels(bool beside);
    int m_layout = 1;
    void applyGridFontSize();
    void watchComingReminders(); // the reminder timer fills this step
    void showBirthdayBanner();   // the birthday banner fills this step
    void showMonthReminders();   // the reminder panel fills this step
    void showGreetingBanner();   // the greeting banner fills this step
    void askForPassword();       // the login window; gives up when the login failed

    bool hidesToTray() const;
    // The database may only be read: every changing command is disabled.
    void applyReadOnly();

    // Banners, help and the desktop commands (FrmMainBanners.cpp)
    void connectBannerCommands();
    void mailToCurrentCard(const QString& column);
    TFrm_About* m_about = nullptr; // made on first use, kept hidden between uses

    // Password and backup wiring (FrmMainPassword.cpp)
    void connectPasswordCommands();
    TFrm_SetPassword* m_setPassword = nullptr; // made on first use, kept hidden between uses
    bool m_loginRefused = false;
    bool m_passwordAsked = false;

    // Card list wiring (FrmMainCards.cpp)
    void connectCardCommands();
    void Ads_BCardListAfterScroll();
    void closeContactNotes();
    void rewriteCounts();
    // Deletes a trashed card for good, or moves a live one to the trash box; true when the
    // card was deleted for good.
    bool deleteOrTrash(qint64 ids, const QVariant& recState, int trashId);
    QVariant recStateOf(qint64 ids) const;
    // Merge wiring (FrmMainMerge.cpp)
    void connectMergeCommands();
    // After cards were merged or a merge was taken back: the list, its counts and the notes.
    void refreshAfterMerge();
    // Lookup lists and initialisation wiring (FrmMainAdmin.cpp)
    void connectAdminCommands();
    // Notes and reminders wiring (FrmMainNotes.cpp)
    void connectNoteCommands();
    void openContactNotes(bool addNew);
    void reloadReminderList(qint32 reminderToShow);
    // Opens the notes of a card for the card editor; returns the note current at closing.
    std::function<qint32(qint64 custId, qint32 actionId)> notesRunner();
    QList<qint64> m_dragIds; // the cards of the drag in progress
    // Made once and kept hidden between uses, so what the user typed stays for next time.
    TFrm_Find* m_find = nullptr;
    TFrm_Tautology* m_tautology = nullptr;
    void prepareCardEditor(TFrm_BCard* editor);

    // Print commands and the card preview (FrmMainPrint.cpp)
    void connectPrintCommands();
    // Import and export wiring (FrmMainInterchange.cpp)
    void connectInterchangeCommands();
    void exportCardList(ListExportFormat format, const QString& filter);

    QLabel* m_statusPanels[3] = {nullptr, nullptr, nullptr};
    bool m_statusHintShown = false;
    bool m_startUpDone = false;
};

} // namespace vlm
