#include "mainwindow/ui/FrmMain.h"

#include "foundation/IniFile.h"
#include "foundation/ProgramFolder.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/MenuState.h"
#include "foundation/ui/PubUnitUi.h"
#include "foundation/ui/WindowPlacement.h"
#include "cards/CardList.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/NotesPanel.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "mainwindow/ui/ReminderPanel.h"
#include "notes/ui/ReminderWatch.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vlm {

namespace {

constexpr int kAlertListInterval = 1000;    // ms, while coming reminders are watched
constexpr int kGreetingInterval = 300000;   // ms, the greeting banner is rebuilt this often
// First sizes only: the layout applied at start sizes the panels for the window.
constexpr int kLowerPanelHeight = 128;
constexpr int kNotePanelWidth = 400;
// The message panel is 650 pixels wide where the window has room and shrinks to its minimum
// on a narrow one, so the status bar does not widen the window.
constexpr int kMessagePanelMinWidth = 160;
constexpr int kMessagePanelWidth = 650;
// Wide enough for the whole counts line at the usual font sizes.
constexpr int kCountsPanelWidth = 340;
constexpr int kVersionPanelMinWidth = 110;

// The splitters whose handles the user moves, kept in the settings file between runs.
const char* const kRememberedSplitters[] = {"Spl_MainLeft", "Spl_LeftBottom", "Spl_Right", "Spl_RightBottom"};

QIcon programIcon() { return QIcon(QStringLiteral(":/icons/program.svg")); }

void setPointSize(QWidget* widget, int size)
{
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

} // namespace

TFrm_Main::TFrm_Main(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(QStringLiteral("Velmora - Main Dialog"));
    setWindowIcon(programIcon());

    createToolBarMenus();
    createToolBar();
    createMainMenu();
    createBanner();
    createMainArea();
    createCardListMenu();
    createStatusBar();
    createTimers();
    createTrayIcon();
    setUpTabOrder();
    connectCardCommands();
    connectBannerCommands();
    connectNoteCommands();
    connectPrintCommands();
    connectAdminCommands();
    connectInterchangeCommands();
    connectPasswordCommands();
    connectMergeCommands();
    keepSubmenusInStep(MainMenu1);

    setWindowState(windowState() | Qt::WindowMaximized);
    setMainWindow(this);
    FormCreate();
}

TFrm_Main::~TFrm_Main() = default;

// ---------------------------------------------------------------------------------------------
// Tool bar

QToolButton* TFrm_Main::addToolButton(const char* name, const char* icon, const QString& caption,
                                      const QString& hint)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromUtf8(name));
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromUtf8(icon))));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(ToolBar1->iconSize());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(64);
    // Every tool bar command opens a window or works on a list that comes with later work.
    button->setEnabled(false);
    ToolBar1->addWidget(button);
    return button;
}

void TFrm_Main::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    Tbn_Add = addToolButton("Tbn_Add", "card_add", QStringLiteral("Add"),
                            QStringLiteral("Add New Business Card Records"));
    Tbn_Add->setMenu(Pop_MnuNewCard);
    Tbn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    ToolButton8 = addToolButton("ToolButton8", "reminder_add", QStringLiteral("Reminder"),
                                QStringLiteral("Add Business Notes Reminder"));
    ToolButton10 = addToolButton("ToolButton10", "contact_notes", QStringLiteral("Notes"),
                                 QStringLiteral("Add Contact Notes"));
    // A widget in a tool bar is hidden through its action; hiding the widget itself is undone
    // by the tool bar's layout.
    for (QAction* a : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(a) == ToolButton10)
            a->setVisible(false);
    }
    ToolBar1->addSeparator();

    Tbn_Prior = addToolButton("Tbn_Prior", "prior", QStringLiteral("Prior"),
                              QStringLiteral("Move Up a  Record"));
    Tbn_Next = addToolButton("Tbn_Next", "next", QStringLiteral("Next"),
                             QStringLiteral("Move Down a  Record"));
    ToolBar1->addSeparator();

    ToolButton1 = addToolButton("ToolButton1", "delete", QStringLiteral("Delete"),
                                QStringLiteral("Delete Records"));
    ToolButton1->setMenu(Pop_RecDelete);
    ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addSeparator();

    Tbn_Search = addToolButton("Tbn_Search", "search", QStringLiteral("Search"),
                               QStringLiteral("Search Records"));
    ToolBar1->addSeparator();
    Btn_Repetition = addToolButton("Btn_Repetition", "repetition", QStringLiteral("Repetition"),
                                   QStringLiteral("Check Repetition"));
    ToolBar1->addSeparator();

    Tbn_Export = addToolButton("Tbn_Export", "export", QStringLiteral("Export"),
                               QStringLiteral("Export as ..."));
    Tbn_Export->setMenu(pop_BtnExport);
    Tbn_Export->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();

    Tbn_Refresh = addToolButton("Tbn_Refresh", "refresh", QStringLiteral("Refresh"),
                                QStringLiteral("Refresh"));
    ToolBar1->addSeparator();

    Tbn_Print = addToolButton("Tbn_Print", "print", QStringLiteral("Print"), QStringLiteral("Print"));
    Tbn_Print->setMenu(Pop_Print);
    Tbn_Print->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();

    ToolButton4 = addToolButton("ToolButton4", "layout", QStringLiteral("View"), QString());
    ToolButton4->setMenu(PoP_View);
    ToolButton4->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();

    Btn_Help = addToolButton("Btn_Help", "help", QStringLiteral("Help"), QStringLiteral("Help"));
}

// ---------------------------------------------------------------------------------------------
// Menus

QAction* TFrm_Main::addItem(QMenu* menu, const char* name, const char* text)
{
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(name));
    // Disabled until the feature behind it exists; nothing here pretends to work.
    action->setEnabled(false);
    return action;
}

void TFrm_Main::createToolBarMenus()
{
    Pop_MnuNewCard = new QMenu(this);
    Pop_MnuNewCard->setObjectName(QStringLiteral("Pop_MnuNewCard"));
    addItem(Pop_MnuNewCard, "ViewBusinessCard1", "View  Business Cards");
    Pop_MnuNewCard->addSeparator();
    addItem(Pop_MnuNewCard, "AddanewCard1", "Add a new Business Card");
    addItem(Pop_MnuNewCard, "AddasameCompanyCard1", "Add a  New Business Card  in  same Company");

    Pop_RecDelete = new QMenu(this);
    Pop_RecDelete->setObjectName(QStringLiteral("Pop_RecDelete"));
    addItem(Pop_RecDelete, "PMNU_DelCurRec", "Delete Current Record");
    Pop_RecDelete->addSeparator();
    addItem(Pop_RecDelete, "PMNU_DelSelRec", "Delete Selected Record");
    Pop_RecDelete->addSeparator();
    addItem(Pop_RecDelete, "PMNU_DelAllRec", "Clear Current All Record");
    Pop_RecDelete->addSeparator();
    addItem(Pop_RecDelete, "PMNU_ClearTrash", "Empty Trash Box");

    pop_BtnExport = new QMenu(this);
    pop_BtnExport->setObjectName(QStringLiteral("pop_BtnExport"));
    addItem(pop_BtnExport, "EXCELFile1", "Excel File");
    addItem(pop_BtnExport, "TextFile1", "Txt File");
    addItem(pop_BtnExport, "HTMLFile1", "HTML File");

    Pop_Print = new QMenu(this);
    Pop_Print->setObjectName(QStringLiteral("Pop_Print"));
    addItem(Pop_Print, "PrintBusinessCard1", "Print Business Card ");
    Pop_Print->addSeparator();
    addItem(Pop_Print, "Enveinop1", "Air Mail 1#");
    addItem(Pop_Print, "EnvelopeNo71", "Label 1#");

    PoP_View = new QMenu(this);
    PoP_View->setObjectName(QStringLiteral("PoP_View"));
    addItem(PoP_View, "View11", "Layout 1");
    addItem(PoP_View, "View21", "Layout 2");
    addItem(PoP_View, "View31", "Layout 3");
    addItem(PoP_View, "View41", "Layout 4");
    addItem(PoP_View, "View51", "Layout 5");
    addItem(PoP_View, "View61", "Layout 6");
    // The layout in force is marked; choosing one unmarks the others.
    auto* layouts = new QActionGroup(PoP_View);
    layouts->setObjectName(QStringLiteral("ViewLayouts"));
    layouts->setExclusive(true);
    for (QAction* a : PoP_View->actions()) {
        a->setCheckable(true);
        layouts->addAction(a);
    }
}

void TFrm_Main::createMainMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = MainMenu1->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    QMenu* exportTo = file->addMenu(QStringLiteral("Export to ..."));
    exportTo->setObjectName(QStringLiteral("Exportto1"));
    connect(addItem(exportTo, "ExcelFile2", "Excel File"), &QAction::triggered, this,
            &TFrm_Main::ExcelFile2Click);
    connect(addItem(exportTo, "TextFile2", "Txt File"), &QAction::triggered, this,
            &TFrm_Main::TextFile2Click);
    connect(addItem(exportTo, "HtmlFile2", "HTML File"), &QAction::triggered, this,
            &TFrm_Main::HtmlFile2Click);
    QMenu* importFrom = file->addMenu(QStringLiteral("Import from ..."));
    importFrom->setObjectName(QStringLiteral("Importfrom1"));
    addItem(importFrom, "Outlook1", "Outlook");
    addItem(importFrom, "Excel1", "Excel");
    file->addSeparator();
    addItem(file, "Initialize1", "Initialize Database");
    addItem(file, "DatabaseRestore1", "Database Backup/Restore");
    file->addSeparator();
    QAction* exitItem = addItem(file, "Exit1", "E&xit");
    exitItem->setEnabled(true);
    connect(exitItem, &QAction::triggered, this, &TFrm_Main::Exit1Click);

    // Alt+E is the category tree's "&Edit" button.
    QMenu* edit = MainMenu1->addMenu(QStringLiteral("Ed&it"));
    edit->setObjectName(QStringLiteral("Edit1"));
    addItem(edit, "UndoMerge1", "Undo Merge");

    QMenu* option = MainMenu1->addMenu(QStringLiteral("Option"));
    option->setObjectName(QStringLiteral("Option1"));
    addItem(option, "FieldC1", "Set/Unset Password");
    option->addSeparator();
    addItem(option, "itleType1", "Modify Position Type ");
    addItem(option, "Importancelevel1", "Modify Importance level");
    addItem(option, "ModefyInfoFromType1", "Modify Info From Type");
    addItem(option, "ModifyActionType1", "Modify Action Type");

    QMenu* tools = MainMenu1->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    connect(addItem(tools, "CardType1", "Search ..."), &QAction::triggered, this,
            &TFrm_Main::CardType1Click);
    tools->addSeparator();
    connect(addItem(tools, "CheckTautology1", "Check Repetition"), &QAction::triggered, this,
            &TFrm_Main::CheckTautology1Click);
    // One command, also in the card list's pop-up menu.
    addItem(tools, "MergeCards1", "Merge Duplicate Cards...");
    tools->addSeparator();
    addItem(tools, "BusinessCardPrintFormatSetup1", "Report Design (Business Card Info )");
    addItem(tools, "NO71", "Report Design (Envelope(Air Mail 1#))");
    addItem(tools, "LABEL12", "Report Design (LABEL 1#)");

    QMenu* help = MainMenu1->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    connect(addItem(help, "Help2", "Velmora Help "), &QAction::triggered, this,
            &TFrm_Main::Help2Click);
    help->addSeparator();
    addItem(help, "Homepage1", "Visit Website...");
    addItem(help, "ContactSupport1", "Contact Support...");
    addItem(help, "SendFeedback1", "Send Feedback...");
    help->addSeparator();
    addItem(help, "About1", "About");
}

void TFrm_Main::createCardListMenu()
{
    PoP_BCList = new QMenu(this);
    PoP_BCList->setObjectName(QStringLiteral("PoP_BCList"));
    addItem(PoP_BCList, "AddNewBusinessCard1", "Add a New Business Card");
    addItem(PoP_BCList, "AddasameasNewBusinessCard1", "Add a  New Business Card  in  same Company");
    PoP_BCList->addSeparator();
    addItem(PoP_BCList, "EditRecord1", "Open Record");
    PoP_BCList->addSeparator();
    addItem(PoP_BCList, "DeleteRecord1", "Delete Record");
    PoP_BCList->addAction(findChild<QAction*>(QStringLiteral("MergeCards1")));
    PoP_BCList->addSeparator();
    addItem(PoP_BCList, "Send1", "Send Email 1");
    addItem(PoP_BCList, "SendEmail2", "Send Email 2");
    PoP_BCList->addSeparator();
    addItem(PoP_BCList, "VisitWebsite1", "Visit Website");
    PoP_BCList->addSeparator();
    addItem(PoP_BCList, "AddContactMemo1", "Add New Contact Notes");

    QAbstractItemView* grid = cardListPanel->Grid_BCList;
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        PoP_BCList->popup(grid->viewport()->mapToGlobal(pos));
    });
}

// ---------------------------------------------------------------------------------------------
// Main area, status bar

void TFrm_Main::createMainArea()
{
    cardTypePanel = new CardTypePanel;
    reminderPanel = new ReminderPanel;
    cardListPanel = new CardListPanel;
    notesPanel = new NotesPanel;
    previewPanel = new PreviewPanel;

    Pnl_MainLeft = new QWidget;
    Pnl_MainLeft->setObjectName(QStringLiteral("Pnl_MainLeft"));
    Spl_LeftBottom = new QSplitter(Qt::Vertical, Pnl_MainLeft);
    Spl_LeftBottom->setObjectName(QStringLiteral("Spl_LeftBottom"));
    Spl_LeftBottom->setChildrenCollapsible(false);
    Spl_LeftBottom->addWidget(cardTypePanel);
    Spl_LeftBottom->addWidget(reminderPanel);
    Spl_LeftBottom->setStretchFactor(0, 1);
    Spl_LeftBottom->setStretchFactor(1, 0);
    Spl_LeftBottom->setSizes({400, kLowerPanelHeight});
    auto* leftLayout = new QVBoxLayout(Pnl_MainLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Spl_LeftBottom);

    Pnl_RightBottom = new QWidget;
    Pnl_RightBottom->setObjectName(QStringLiteral("Pnl_RightBottom"));
    // Set before the splitters hold it: a hidden window's layouts keep the least sizes they
    // first worked out.
    Pnl_RightBottom->setMinimumHeight(kLowerPanelsLeastHeight);
    Spl_RightBottom = new QSplitter(Qt::Horizontal, Pnl_RightBottom);
    Spl_RightBottom->setObjectName(QStringLiteral("Spl_RightBottom"));
    Spl_RightBottom->setChildrenCollapsible(false);
    Spl_RightBottom->addWidget(notesPanel);
    Spl_RightBottom->addWidget(previewPanel);
    Spl_RightBottom->setStretchFactor(0, 0);
    Spl_RightBottom->setStretchFactor(1, 1);
    Spl_RightBottom->setSizes({kNotePanelWidth, 600});
    auto* rightBottomLayout = new QVBoxLayout(Pnl_RightBottom);
    rightBottomLayout->setContentsMargins(0, 0, 0, 0);
    rightBottomLayout->addWidget(Spl_RightBottom);

    Pnl_MainRight = new QWidget;
    Pnl_MainRight->setObjectName(QStringLiteral("Pnl_MainRight"));
    Spl_Right = new QSplitter(Qt::Vertical, Pnl_MainRight);
    Spl_Right->setObjectName(QStringLiteral("Spl_Right"));
    Spl_Right->setChildrenCollapsible(false);
    Spl_Right->addWidget(cardListPanel);
    Spl_Right->addWidget(Pnl_RightBottom);
    Spl_Right->setStretchFactor(0, 1);
    Spl_Right->setStretchFactor(1, 0);
    Spl_Right->setSizes({400, kLowerPanelHeight});
    auto* rightLayout = new QVBoxLayout(Pnl_MainRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Spl_Right);

    Spl_MainLeft = new QSplitter(Qt::Horizontal);
    Spl_MainLeft->setObjectName(QStringLiteral("Spl_MainLeft"));
    Spl_MainLeft->setChildrenCollapsible(false);
    Spl_MainLeft->addWidget(Pnl_MainLeft);
    Spl_MainLeft->addWidget(Pnl_MainRight);
    Spl_MainLeft->setStretchFactor(0, 0);
    Spl_MainLeft->setStretchFactor(1, 1);
    Spl_MainLeft->setSizes({leftColumnWidth(), 1000});

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Pnl_Main"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Pnl_TopMain);
    layout->addWidget(Spl_MainLeft, 1);
    setCentralWidget(central);
}

void TFrm_Main::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    const int minWidths[] = {kMessagePanelMinWidth, kCountsPanelWidth, kVersionPanelMinWidth};
    const int stretches[] = {3, 0, 1};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        panel->setMinimumWidth(minWidths[i]);
        // A long message is cut at the panel's edge rather than widening the window; on a
        // narrow window the message panel gives up room first.
        if (i == 0) {
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            panel->setMaximumWidth(kMessagePanelWidth);
        } else if (i == 1) {
            panel->setFixedWidth(kCountsPanelWidth);
        }
        StatusBar1->addWidget(panel, stretches[i]);
        m_statusPanels[i] = panel;
    }
    m_statusPanels[2]->setText(QStringLiteral("Version:2.5.0"));
}

void TFrm_Main::setStatusMessage(const QString& text)
{
    m_statusPanels[0]->setText(text);
    m_statusHintShown = false;
}

void TFrm_Main::setStatusCounts(const QString& text) { m_statusPanels[1]->setText(text); }

QString TFrm_Main::statusPanelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_statusPanels[panel]->text() : QString();
}

void TFrm_Main::createTimers()
{
    Timer_AlertList = new QTimer(this);
    Timer_AlertList->setObjectName(QStringLiteral("Timer_AlertList"));
    Timer_AlertList->setInterval(kAlertListInterval); // switched on when reminders are due

    Timer_Greeting = new QTimer(this);
    Timer_Greeting->setObjectName(QStringLiteral("Timer_Greeting"));
    Timer_Greeting->setInterval(kGreetingInterval);
    Timer_Greeting->start();
}

void TFrm_Main::setUpTabOrder()
{
    // Left column top to bottom, then the right area: find, list, letter bar, notes, preview.
    const QList<QWidget*> order = {
        cardTypePanel->Tree_Ctype,     cardTypePanel->Btn_NewNode,
        cardTypePanel->Btn_NewChildNode, cardTypePanel->Btn_EditNode,
        cardTypePanel->Btn_DelNode,    reminderPanel->GD_AlterList,
        cardListPanel->Edt_Find,       cardListPanel->Btn_Find,
        cardListPanel->Btn_BCard,      cardListPanel->Btn_Gridmode,
        cardListPanel->Grid_BCList,    cardListPanel->Cb_QFieldText,
        notesPanel->GD_ActiveList,     previewPanel->PG_Card,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---------------------------------------------------------------------------------------------
// Notification-area icon

void TFrm_Main::createTrayIcon()
{
    RzTrayIcon1 = new QSystemTrayIcon(programIcon(), this);
    RzTrayIcon1->setObjectName(QStringLiteral("RzTrayIcon1"));
    RzTrayIcon1->setToolTip(windowTitle());
    connect(RzTrayIcon1, &QSystemTrayIcon::activated, this, &TFrm_Main::RzTrayIcon1Activated);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        RzTrayIcon1->show();
}

bool TFrm_Main::hidesToTray() const
{
    return RzTrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TFrm_Main::RzTrayIcon1Activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::DoubleClick)
        restoreFromTray();
}

void TFrm_Main::restoreFromTray()
{
    // The state before minimizing (normally maximized) is kept beside the minimized flag.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TFrm_Main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !hidesToTray())
        return;
    // Hiding inside the state change confuses some window managers; do it right after.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized())
            hide();
    });
}

// ---------------------------------------------------------------------------------------------
// Ending the program

void TFrm_Main::Exit1Click()
{
    if (ShowMsg(QStringLiteral("Do you confirm to exit?"), QStringLiteral("Information"),
                QStringLiteral("okcancel"))
        == MsgCancel)
        return;
    close();
}

void TFrm_Main::showAtLastPlace()
{
    // The stored place says whether the window was maximized.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    if (restorePlacement(this, objectName())) {
        show();
        return;
    }
    // At about the size it will have, so that the panels are laid out for the screen before
    // it is shown; the window manager takes the rest of the screen from the list.
    if (QScreen* s = screen())
        resize(s->availableGeometry().size().boundedTo(maximumSize()).expandedTo(minimumSizeHint()));
    showMaximized();
}

QString TFrm_Main::splitterKey(const QSplitter* splitter) const
{
    // The splitters between the list and the lower panels keep their handles per arrangement:
    // sizes of panels below the list mean nothing beside it.
    const bool arranged = splitter == Spl_Right || splitter == Spl_RightBottom;
    return objectName() + u'.' + splitter->objectName()
        + (arranged && layoutPlacesPanelsBeside(m_layout) ? QStringLiteral(".Beside") : QString());
}

void TFrm_Main::savePlaces() const
{
    savePlacement(this, objectName());
    if (!shared().SettingsFile.isEmpty())
        IniFile(shared().SettingsFile).writeString(kPlacementSection, objectName() + QStringLiteral(".Layout"),
                                                   QString::number(m_layout));
    for (const char* name : kRememberedSplitters)
        if (auto* splitter = findChild<QSplitter*>(QString::fromLatin1(name)))
            saveSplitter(splitter, splitterKey(splitter));
}

void TFrm_Main::restoreLayout()
{
    int layout = 0;
    if (!shared().SettingsFile.isEmpty())
        layout = IniFile(shared().SettingsFile)
                     .readString(kPlacementSection, objectName() + QStringLiteral(".Layout"))
                     .toInt();
    if (layout < 1 || layout > kLayoutCount) {
        // The first start: the layout that suits the screen the window opens on.
        const QScreen* s = screen();
        layout = s ? layoutFor(s->availableGeometry().height() - kTitleBarAllowance) : 1;
    }
    applyLayout(layout);
}

void TFrm_Main::restoreSplitters()
{
    for (const char* name : kRememberedSplitters)
        if (auto* splitter = findChild<QSplitter*>(QString::fromLatin1(name)))
            restoreSplitter(splitter, splitterKey(splitter));
}

void TFrm_Main::closeEvent(QCloseEvent* event)
{
    savePlaces();
    // Closing the main window ends the program, whatever other windows are still open.
    event->accept();
    QCoreApplication::quit();
}

// ---------------------------------------------------------------------------------------------
// Menu entries that stand for a tool bar command

void TFrm_Main::ExcelFile2Click() { findChild<QAction*>(QStringLiteral("EXCELFile1"))->trigger(); }

void TFrm_Main::TextFile2Click() { findChild<QAction*>(QStringLiteral("TextFile1"))->trigger(); }

void TFrm_Main::HtmlFile2Click() { findChild<QAction*>(QStringLiteral("HTMLFile1"))->trigger(); }

void TFrm_Main::CardType1Click() { Tbn_Search->click(); }

void TFrm_Main::CheckTautology1Click() { Btn_Repetition->click(); }

void TFrm_Main::Help2Click() { Btn_Help->click(); }

// ---------------------------------------------------------------------------------------------
// Creation and the show sequence

void TFrm_Main::FormCreate()
{
    SharedState& state = shared();
    state.AppFolder = programFolder() + QLatin1Char('/');
    // The card image's JPEG object is made by the image panel when it is built.
    state.TempFolder = GetTempDir();
    DragRecordsWhere.clear();
    state.GreetingLines.clear();
}

void TFrm_Main::showEvent(QShowEvent* event)
{
    // Delivered before the window appears on screen, so the sequence (and a login) runs while
    // the window is still invisible. Restoring from the notification area does not repeat it.
    // The program runs it before showing the window (runStartUp), so that a refused login
    // never shows it at all.
    if (!m_startUpDone) {
        // However the sequence ends (an error of a step goes on to be shown), a login that was
        // not given ends the program.
        const auto endIfRefused = qScopeGuard([this] {
            if (m_loginRefused) {
                QTimer::singleShot(0, this, [this] {
                    hide();
                    QCoreApplication::exit(0);
                });
            }
        });
        runStartUp();
    }
    QMainWindow::showEvent(event);
}

bool TFrm_Main::runStartUp()
{
    if (!m_startUpDone) {
        m_startUpDone = true;
        try {
            FormShow();
        } catch (...) {
            // A step that failed (a damaged card page, say) must not skip the login, the last
            // step: it is asked now, and the error goes on to be shown.
            if (!m_passwordAsked)
                askForPassword();
            throw;
        }
    }
    return !m_loginRefused;
}

void TFrm_Main::FormShow()
{
    loadCategoryTree();
    loadCardList();
    loadReminderList();
    loadCardPreview();
    readSettings();
    restoreLayout();
    restoreSplitters();
    applyGridFontSize();
    // Nothing of the database pops up, fades in or is marked before the login is through:
    // reminders count from now, and those that fall due during the login pop up right after it.
    reminderWatch->startCountingNow();
    askForPassword();
    if (m_loginRefused)
        return;
    watchComingReminders();
    showBirthdayBanner();
    showMonthReminders();
    showGreetingBanner();
    if (shared().ReadOnly)
        applyReadOnly();
}

void TFrm_Main::applyReadOnly()
{
    // Every command that would change the database; looking, searching, printing and exporting
    // stay.
    static const char* const changing[] = {
        "Tbn_Add", "ToolButton8", "ToolButton10", "ToolButton1", "AddanewCard1", "AddasameCompanyCard1",
        "PMNU_DelCurRec", "PMNU_DelSelRec", "PMNU_DelAllRec", "PMNU_ClearTrash", "Outlook1", "Excel1",
        "Initialize1", "FieldC1", "itleType1", "Importancelevel1", "ModefyInfoFromType1", "ModifyActionType1",
        "AddNewBusinessCard1", "AddasameasNewBusinessCard1", "DeleteRecord1", "AddContactMemo1",
        "MergeCards1", "UndoMerge1",
        "Btn_NewNode", "Btn_NewChildNode", "Btn_EditNode", "Btn_DelNode", "Btn_Reminder"};
    for (const char* name : changing) {
        const QString n = QString::fromLatin1(name);
        for (QAction* a : findChildren<QAction*>(n))
            a->setEnabled(false);
        for (QWidget* w : findChildren<QWidget*>(n))
            w->setEnabled(false);
    }
    cardTypePanel->Tree_Ctype->viewport()->setAcceptDrops(false);
    cardTypePanel->Tree_Ctype->setAcceptDrops(false);
}

void TFrm_Main::loadCategoryTree()
{
    // The list is loaded by loadCardList(), once.
    cardTypePanel->loadTree(false);
}

void TFrm_Main::loadCardList()
{
    // All live cards, whichever item the tree shows as selected.
    cardListPanel->loadList(CardList::rootItem());
}


void TFrm_Main::readSettings() { loadSettings(); }

void TFrm_Main::applyGridFontSize()
{
    const int size = shared().GridFontSize;
    if (size <= 0)
        return; // no font has such a size; the views keep theirs
    setPointSize(cardListPanel->Grid_BCList, size);
    setPointSize(reminderPanel->GD_AlterList, size);
    setPointSize(notesPanel->GD_ActiveList, size);
    setPointSize(cardTypePanel->Tree_Ctype, size);
}


} // namespace vlm
