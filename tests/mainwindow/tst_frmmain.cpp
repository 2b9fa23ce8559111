// The main window: its controls, commands, status bar, timers, the notification-area icon, the
// creation state, the settings read on first show, and how the program ends.

#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>

using namespace vlm;

namespace {

// A menu as one line: entries "objectName=text" separated by '|', separators as '-'.
QString menuLayout(const QList<QAction*>& actions)
{
    // A submenu is written under the name of its QMenu, not of the action that opens it, so the
    // same name can be looked up as a widget. Captions go in raw, with '&' marks and doubled
    // spaces: the File submenu becomes "File1=&File".
    QStringList parts;
    for (QAction* a : actions) {
        if (a->isSeparator())
            parts << QStringLiteral("-");
        else
            parts << (a->menu() ? a->menu()->objectName() : a->objectName()) + u'=' + a->text();
    }
    return parts.join(u'|');
}

// Every command entry (not separators or submenus) reachable from the given menus.
QList<QAction*> leafActions(const QList<QAction*>& actions)
{
    // Depth first, in menu order. The action that opens a submenu is replaced by that submenu's
    // entries, and nothing is deduplicated, so a command placed in two menus is returned twice.
    QList<QAction*> out;
    for (QAction* a : actions) {
        if (a->menu())
            out += leafActions(a->menu()->actions());
        else if (!a->isSeparator())
            out << a;
    }
    return out;
}

// Runs the event loop until the program quits or the time is up; returns the exit code, or
// kStillRunning when the time ran out.
constexpr int kStillRunning = 77;
// The code 77 only has to differ from 0, the code of a normal quit, so that a caller can tell
// "quit" from "time ran out". A run in which the program keeps going takes the full time given.
int runUntilQuitOr(int ms, const std::function<void()>& action)
{
    // A local timer dies with this call, so a timeout left over from one run cannot end the event
    // loop of a later one.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    timeout.start(ms);
    // Queued rather than called directly: a quit requested before exec() has started would have no
    // effect, and the loop would then run on until the timeout.
    QTimer::singleShot(0, action);
    return QCoreApplication::exec();
}

} // namespace

// Each test builds its own TFrm_Main on the stack, on top of a fixture and a settings folder that
// are renewed for every test function and every data row. The window is thus destroyed before
// cleanup() takes away what it was built on. What a test puts into shared() or into the scripted
// prompts must be there before the step that reads it: construction, first show, or the exit
// question.
class TestFrmMain : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Optional so that init() can construct a new folder in place for each run. Resetting it
    // deletes the folder with any settings file in it.
    std::optional<QTemporaryDir> m_settingsDir;

    // Gives the path only. The file does not exist until writeSettings() is called, which is how
    // the "no file" case comes about.
    QString settingsPath() const { return m_settingsDir->filePath(QStringLiteral("VLM.ini")); }
    // Replaces the whole file, so a second call leaves nothing of the first. The file is closed
    // when this returns, so the content is on disk before a window reads it. A failed open marks
    // the test as failed but leaves only this helper; the calling test goes on.
    void writeSettings(const QByteArray& content)
    {
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // Searches the whole tree below the window, and gives null when the name is absent or the
    // object is not a T. With the default type it also finds menus and the menu bar, since both
    // are widgets.
    template <typename T = QWidget> T* child(TFrm_Main& w, const QString& name)
    {
        return w.findChild<T*>(name);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function, and again before every row of a data-driven
    // one, so no row sees the settings or prompts of another.
    void init()
    {
        m_app.emplace();
        m_settingsDir.emplace();
        // Values no settings file gives, so a skipped read cannot pass for the defaults.
        shared().SettingsFile = settingsPath();
        // The tests expect 9 and 7 when the file gives no usable value. With -1 here, those
        // numbers can only appear if the window really set them.
        shared().GridFontSize = -1;
        shared().BirthdayAheadDays = -1;
    }
    void cleanup()
    {
        // Reverse order of init(): the settings folder goes first, the application fixture last.
        m_settingsDir.reset();
        m_app.reset();
    }

    void captionStatusBarAndTimers()
    {
        TFrm_Main w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Velmora - Main Dialog"));
        // Tested before show(), so the maximized state has to be set while the window is being
        // created.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.statusPanelText(2), QStringLiteral("Version:2.5.0"));
        // The message panel has its 650 pixels where the window has room, and gives up room
        // on a narrow window.
        w.setWindowState(Qt::WindowNoState);
        // The window must leave the maximized state first, or the requested size would not be the
        // one in force. At 1366 pixels the two panels take 650 + 340 = 990, which leaves 376 for
        // the rest of the bar.
        w.resize(1366, 700);
        w.show();
        QCOMPARE(child<QLabel>(w, QStringLiteral("StatusBar1_Panel0"))->width(), 650);
        QCOMPARE(child<QLabel>(w, QStringLiteral("StatusBar1_Panel1"))->width(), 340);
        // The narrowest width the layout accepts. Only the message panel may shrink here; the
        // counts panel must hold its 340 pixels.
        w.resize(w.minimumSizeHint().width(), 700);
        QVERIFY(child<QLabel>(w, QStringLiteral("StatusBar1_Panel0"))->width() < 650);
        QCOMPARE(child<QLabel>(w, QStringLiteral("StatusBar1_Panel1"))->width(), 340);
        w.setWindowState(Qt::WindowMaximized);
        // Each setter writes one panel, 0 for the message and 1 for the counts. Panel 2 is read
        // again afterwards to prove that neither call disturbs the version text.
        w.setStatusMessage(QStringLiteral("one"));
        w.setStatusCounts(QStringLiteral("two"));
        QCOMPARE(w.statusPanelText(0), QStringLiteral("one"));
        QCOMPARE(w.statusPanelText(1), QStringLiteral("two"));
        QCOMPARE(w.statusPanelText(2), QStringLiteral("Version:2.5.0"));

        auto* alerts = w.findChild<QTimer*>(QStringLiteral("Timer_AlertList"));
        auto* greeting = w.findChild<QTimer*>(QStringLiteral("Timer_Greeting"));
        QVERIFY(alerts && greeting);
        // Intervals are in milliseconds: one second for the alert timer, five minutes for the
        // greeting timer. The window has already been shown at this point, so showing it must not
        // start the alert timer by itself, while the greeting timer has to be running.
        QCOMPARE(alerts->interval(), 1000);
        QVERIFY(!alerts->isActive());
        QCOMPARE(greeting->interval(), 300000);
        QVERIFY(greeting->isActive());
    }

    // One row per control. Hints and captions are compared character for character, so doubled
    // spaces and '&' marks in the rows are part of what is expected.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // null: not checked
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("shown");
        // A null text becomes a null QString, which switches the caption check off. An empty text
        // such as that of Edt_Find stays non-null and demands an empty caption. Hints have no such
        // switch: "" means the control must have no tool tip.
        auto row = [](const char* name, const char* text, const char* hint, bool enabled, bool shown) {
            QTest::newRow(name) << QString::fromUtf8(name)
                                << (text ? QString::fromUtf8(text) : QString())
                                << QString::fromUtf8(hint) << enabled << shown;
        };
        row("Tbn_Add", nullptr, "Add New Business Card Records", true, true);
        row("ToolButton8", nullptr, "Add Business Notes Reminder", true, true);
        // Present and enabled but hidden, so enabled and shown have to be judged separately.
        row("ToolButton10", nullptr, "Add Contact Notes", true, false);
        row("Tbn_Prior", nullptr, "Move Up a  Record", true, true);
        row("Tbn_Next", nullptr, "Move Down a  Record", true, true);
        row("ToolButton1", nullptr, "Delete Records", true, true);
        row("Tbn_Search", nullptr, "Search Records", true, true);
        row("Btn_Repetition", nullptr, "Check Repetition", true, true);
        row("Tbn_Export", nullptr, "Export as ...", true, true);
        row("Tbn_Refresh", nullptr, "Refresh", true, true);
        row("Tbn_Print", nullptr, "Print", true, true);
        row("ToolButton4", nullptr, "", true, true);
        row("Btn_Help", nullptr, "Help", true, true);
        row("Pnl_TopMain", nullptr, "", true, true);
        row("AAFT_Greeting", nullptr, "", true, true);
        row("AAFT_Birthday", nullptr, "", true, true);
        row("SpeedButton11", nullptr, "", true, true);
        row("Pnl_MainLeft", nullptr, "", true, true);
        // The counts in brackets belong to the caption, so this row and the other two with counts
        // depend on what the window has loaded by the time show() returns.
        row("Lbl_BCType", "Business Card Type   (1/2)", "", true, true);
        row("Tree_Ctype", nullptr, "", true, true);
        row("Btn_NewNode", "&New Item", "", true, true);
        row("Btn_NewChildNode", "New Su&bitem", "", true, true);
        row("Btn_EditNode", "&Edit", "", true, true);
        row("Btn_DelNode", "&Del", "", true, true);
        row("Lbl_AlertList", "Business Note Reminder List   (0/0)", "", true, true);
        row("Btn_Reminder", nullptr, "Open the Business Notes Reminder Manager", true, true);
        row("GD_AlterList", nullptr, "", true, true);
        row("SBtn_All", nullptr, "Show All Alert Notes Records", true, true);
        row("SBtn_Mon", nullptr, "Show this Month Alert Notes Records", true, true);
        row("SBtn_Week", nullptr, "Show this Week Alert Notes Records", true, true);
        row("SBtn_Day", nullptr, "Show Today Alert Notes Records", true, true);
        row("BitBtn1", nullptr, "", true, false);
        row("Pnl_MainRight", nullptr, "", true, true);
        row("Lbl_BCList", "Business Card List   (0/0)", "", true, true);
        row("Lbl_Find", "Search &Keyword", "", true, true);
        row("Edt_Find", "", "", true, true);
        row("Btn_Find", "&Search", "", true, true);
        row("Btn_BCard", nullptr, "", true, true);
        row("Btn_Gridmode", nullptr, "Set/Unset Grid Mode", true, true);
        row("Grid_BCList", nullptr, "", true, true);
        row("Cb_QFieldText", nullptr, "", true, true);
        // Hidden on purpose: it holds the field names that match, index by index, the captions
        // offered in Cb_QFieldText.
        row("Cb_QFieldName", nullptr, "", true, false);
        row("Btn_Num", "123", "", true, true);
        row("Btn_A", "A", "", true, true);
        row("Btn_Z", "Z", "", true, true);
        row("Lbl_ActiveList", "Contact Note List", "", true, true);
        // The one row that expects a visible control to be disabled once the window has come up.
        row("Btn_Contact", nullptr, "Open the Contact Notes", false, true);
        row("GD_ActiveList", nullptr, "", true, true);
        row("PG_Card", nullptr, "", true, true);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        QFETCH(bool, shown);
        TFrm_Main w;
        // A child widget counts as visible only when its window is shown, so without this every
        // row with shown set to true would fail.
        w.show();
        QWidget* c = child(w, name);
        QVERIFY2(c, qPrintable(name));
        // Reading the caption as a Qt property lets labels, buttons and line edits share one check
        // without a cast to each class.
        if (!text.isNull())
            QCOMPARE(c->property("text").toString(), text);
        QCOMPARE(c->toolTip(), hint);
        QCOMPARE(c->isEnabled(), enabled);
        QCOMPARE(c->isVisible(), shown);
    }

    void toolBar()
    {
        TFrm_Main w;
        w.show();
        auto* bar = child<QToolBar>(w, QStringLiteral("ToolBar1"));
        QVERIFY(bar);
        QStringList order;
        // Buttons are wrapped in actions by the toolbar, so the name is taken from the widget
        // behind each action. Separators are part of the expected string, which fixes the grouping
        // as well as the order.
        for (QAction* a : bar->actions())
            order << (a->isSeparator() ? QStringLiteral("-") : bar->widgetForAction(a)->objectName());
        QCOMPARE(order.join(u' '),
                 QStringLiteral("Tbn_Add ToolButton8 ToolButton10 - Tbn_Prior Tbn_Next - ToolButton1 - "
                                "Tbn_Search - Btn_Repetition - Tbn_Export - Tbn_Refresh - Tbn_Print - "
                                "ToolButton4 - Btn_Help"));
        // Large buttons: a picture that draws and a caption under it.
        for (QAction* a : bar->actions()) {
            auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!b)
                continue; // a separator
            // An icon that has no picture gives a null pixmap, so this catches a button whose
            // image failed to load even though an icon was assigned.
            QVERIFY2(!b->icon().pixmap(32, 32).isNull(), qPrintable(b->objectName()));
            QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
    }

    // With MenuButtonPopup the button keeps its own click and opens the menu from a separate
    // arrow; with InstantPopup any press opens the menu. DelayedPopup is Qt's default and stands
    // here for buttons without a menu, whose menu name is left empty.
    void dropDowns_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("mode");
        QTest::newRow("Tbn_Add") << "Tbn_Add" << "Pop_MnuNewCard" << int(QToolButton::MenuButtonPopup);
        QTest::newRow("ToolButton1") << "ToolButton1" << "Pop_RecDelete" << int(QToolButton::MenuButtonPopup);
        QTest::newRow("Tbn_Export") << "Tbn_Export" << "pop_BtnExport" << int(QToolButton::InstantPopup);
        QTest::newRow("Tbn_Print") << "Tbn_Print" << "Pop_Print" << int(QToolButton::InstantPopup);
        QTest::newRow("ToolButton4") << "ToolButton4" << "PoP_View" << int(QToolButton::InstantPopup);
        QTest::newRow("Tbn_Search") << "Tbn_Search" << "" << int(QToolButton::DelayedPopup);
        QTest::newRow("Btn_Help") << "Btn_Help" << "" << int(QToolButton::DelayedPopup);
    }
    void dropDowns()
    {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(int, mode);
        TFrm_Main w;
        auto* b = child<QToolButton>(w, button);
        QVERIFY(b);
        // No menu is turned into an empty string, which compares equal to the empty name in the
        // row. A menu attached to Tbn_Search or Btn_Help would therefore fail here.
        QCOMPARE(b->menu() ? b->menu()->objectName() : QString(), menu);
        QCOMPARE(int(b->popupMode()), mode);
    }

    // Layouts use the format of menuLayout(). A submenu shows up in its parent's row as a single
    // entry, and its content is checked in a row of its own: Exportto1 is one entry under File1
    // and has five in its own row.
    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("layout");
        QTest::newRow("Pop_MnuNewCard") << "Pop_MnuNewCard"
            << "ViewBusinessCard1=View  Business Cards|-|AddanewCard1=Add a new Business Card|"
               "AddasameCompanyCard1=Add a  New Business Card  in  same Company";
        QTest::newRow("Pop_RecDelete") << "Pop_RecDelete"
            << "PMNU_DelCurRec=Delete Current Record|-|PMNU_DelSelRec=Delete Selected Record|-|"
               "PMNU_DelAllRec=Clear Current All Record|-|PMNU_ClearTrash=Empty Trash Box";
        QTest::newRow("pop_BtnExport") << "pop_BtnExport"
            << "EXCELFile1=Excel File|TextFile1=Txt File|HTMLFile1=HTML File|VCardFile1=vCard File|"
               "VCard3File1=vCard File (3.0, older phones)";
        QTest::newRow("Pop_Print") << "Pop_Print"
            << "PrintBusinessCard1=Print Business Card |-|Enveinop1=Air Mail 1#|EnvelopeNo71=Label 1#";
        QTest::newRow("PoP_View") << "PoP_View"
            << "View11=Layout 1|View21=Layout 2|View31=Layout 3|View41=Layout 4|View51=Layout 5|View61=Layout 6";
        QTest::newRow("PoP_BCList") << "PoP_BCList"
            << "AddNewBusinessCard1=Add a New Business Card|"
               "AddasameasNewBusinessCard1=Add a  New Business Card  in  same Company|-|"
               "EditRecord1=Open Record|-|DeleteRecord1=Delete Record|MergeCards1=Merge Duplicate Cards...|-|"
               "Send1=Send Email 1|"
               "SendEmail2=Send Email 2|-|VisitWebsite1=Visit Website|-|"
               "AddContactMemo1=Add New Contact Notes";
        QTest::newRow("MainMenu1") << "MainMenu1"
            << "File1=&File|Edit1=Ed&it|Option1=Option|Tools1=&Tools|Help1=&Help";
        QTest::newRow("File1") << "File1"
            << "Exportto1=Export to ...|Importfrom1=Import from ...|-|Initialize1=Initialize Database|"
               "DatabaseRestore1=Database Backup/Restore|-|Exit1=E&xit";
        QTest::newRow("Edit1") << "Edit1" << "UndoMerge1=Undo Merge";
        QTest::newRow("Exportto1") << "Exportto1"
            << "ExcelFile2=Excel File|TextFile2=Txt File|HtmlFile2=HTML File|VCardFile2=vCard File|"
               "VCard3File2=vCard File (3.0, older phones)";
        QTest::newRow("Importfrom1") << "Importfrom1" << "Outlook1=Outlook|Excel1=Excel";
        QTest::newRow("Option1") << "Option1"
            << "FieldC1=Set/Unset Password|-|itleType1=Modify Position Type |"
               "Importancelevel1=Modify Importance level|ModefyInfoFromType1=Modify Info From Type|"
               "ModifyActionType1=Modify Action Type";
        QTest::newRow("Tools1") << "Tools1"
            << "CardType1=Search ...|-|CheckTautology1=Check Repetition|MergeCards1=Merge Duplicate Cards...|-|"
               "BusinessCardPrintFormatSetup1=Report Design (Business Card Info )|"
               "NO71=Report Design (Envelope(Air Mail 1#))|LABEL12=Report Design (LABEL 1#)";
        QTest::newRow("Help1") << "Help1"
            << "Help2=Velmora Help |-|Homepage1=Visit Website...|ContactSupport1=Contact Support...|"
               "SendFeedback1=Send Feedback...|-|About1=About";
    }
    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, layout);
        TFrm_Main w;
        // Looked up as a plain widget because MainMenu1 is a menu bar and the others are popups;
        // actions() is available on both.
        QWidget* m = child(w, menu);
        QVERIFY2(m, qPrintable(menu));
        QCOMPARE(menuLayout(m->actions()), layout);
    }

    // Commands whose features are not built yet must not look usable.
    void onlyBuiltCommandsAreEnabled()
    {
        TFrm_Main w;
        // The menu bar brings 27 commands: File 10 with its two submenus, Edit 1, Option 5, Tools
        // 6 and Help 5.
        QList<QAction*> all = leafActions(w.menuBar()->actions());
        for (const char* popup : {"Pop_MnuNewCard", "Pop_RecDelete", "pop_BtnExport", "Pop_Print",
                                  "PoP_View", "PoP_BCList"})
            all += leafActions(child<QMenu>(w, QString::fromUtf8(popup))->actions());
        // The six popups add 3 + 4 + 5 + 3 + 6 + 9 = 30 to the 27 of the menu bar. A new menu
        // entry changes this number as well as the layout row of its menu.
        QCOMPARE(all.size(), 57); // "Merge Duplicate Cards..." is one command in two menus
        QStringList enabled;
        for (QAction* a : all) {
            if (a->isEnabled())
                enabled << a->objectName();
        }
        // The sort is case-sensitive, with capitals before small letters: "EXCELFile1" comes
        // before "EditRecord1", and "itleType1" ends up last. A name added to the expected list
        // must be put in at that place.
        enabled.sort();
        // The list has 57 names, as many as there are commands, so at present each one is expected
        // to be enabled. MergeCards1 stands twice because it is reached through two menus.
        QCOMPARE(enabled, QStringList({"About1", "AddContactMemo1", "AddNewBusinessCard1", "AddanewCard1", "AddasameCompanyCard1", "AddasameasNewBusinessCard1", "BusinessCardPrintFormatSetup1", "CardType1", "CheckTautology1", "ContactSupport1", "DatabaseRestore1", "DeleteRecord1", "EXCELFile1", "EditRecord1", "Enveinop1", "EnvelopeNo71", "Excel1", "ExcelFile2", "Exit1", "FieldC1", "HTMLFile1", "Help2", "Homepage1", "HtmlFile2", "Importancelevel1", "Initialize1", "LABEL12", "MergeCards1", "MergeCards1", "ModefyInfoFromType1", "ModifyActionType1", "NO71", "Outlook1", "PMNU_ClearTrash", "PMNU_DelAllRec", "PMNU_DelCurRec", "PMNU_DelSelRec", "PrintBusinessCard1", "Send1", "SendEmail2", "SendFeedback1", "TextFile1", "TextFile2", "UndoMerge1", "VCard3File1", "VCard3File2", "VCardFile1", "VCardFile2", "View11", "View21", "View31", "View41", "View51", "View61", "ViewBusinessCard1", "VisitWebsite1", "itleType1"}));
    }

    void cardListFilterFieldsPairUp()
    {
        TFrm_Main w;
        auto* texts = child<QComboBox>(w, QStringLiteral("Cb_QFieldText"));
        auto* names = child<QComboBox>(w, QStringLiteral("Cb_QFieldName"));
        QStringList pairs;
        // The two boxes are tied together by index alone, so inserting or sorting entries in one
        // of them without the other would pair a caption with the wrong field.
        for (int i = 0; i < texts->count(); ++i)
            pairs << texts->itemText(i) + u'=' + names->itemText(i);
        QCOMPARE(pairs.join(u'|'),
                 QStringLiteral("First Name=FirstName|Last Name=LastName|Nick Name=NickName|"
                                "Company Abbr Name=CompanyName0|Company Full Name=CompanyName1|"
                                "Company Address=CompanyADD0|Postion=TitleID|Email1=Email0|"
                                "Email2=Email1|Website=Website|Msn=Msn|ICQ=ICQ|AIM=AIM|Memo=Memo"));
        // The loop runs over the captions only, so surplus entries in the name box would go
        // unnoticed without this.
        QCOMPARE(names->count(), texts->count());
        // The starting choice is the fifth entry, index 4, whose partner in the name box is
        // CompanyName1.
        QCOMPARE(texts->currentText(), QStringLiteral("Company Full Name"));
        QVERIFY(texts->isEditable());
    }

    void letterButtonsAtMostOneDown()
    {
        TFrm_Main w;
        QButtonGroup* group = w.cardListPanel->letterGroup;
        // Btn_Num plus the 26 letters. Tags run from 0 for Btn_Num through 1 for A to 26 for Z,
        // and for Z the id in the group is shown to be the same number.
        QCOMPARE(group->buttons().size(), 27);
        auto* num = child<QAbstractButton>(w, QStringLiteral("Btn_Num"));
        auto* a = child<QAbstractButton>(w, QStringLiteral("Btn_A"));
        auto* z = child<QAbstractButton>(w, QStringLiteral("Btn_Z"));
        QCOMPARE(num->property("tag").toInt(), 0);
        QCOMPARE(a->property("tag").toInt(), 1);
        QCOMPARE(z->property("tag").toInt(), 26);
        QCOMPARE(group->id(z), 26);

        // Pressing Z has to release A, so the group acts as exclusive while a letter is being
        // chosen.
        a->setChecked(true);
        z->setChecked(true);
        QVERIFY(!a->isChecked());
        QCOMPARE(group->checkedButton(), z);
        // A plainly exclusive QButtonGroup refuses to uncheck its checked button. The group must
        // therefore allow the state with no letter down, and this step fails if it is made
        // strictly exclusive.
        z->setChecked(false); // the pressed letter comes up again: none is down
        for (QAbstractButton* b : group->buttons())
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    }

    void pageControl()
    {
        TFrm_Main w;
        auto* pages = child<QTabWidget>(w, QStringLiteral("PG_Card"));
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(0), QStringLiteral("Card Info"));
        QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Card Image"));
        QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));
    }

    void creationSetsSharedState()
    {
        // Leftovers are planted before the window exists, so the checks below pass only if its
        // creation overwrites both folders and empties the greeting lines.
        shared().AppFolder = QStringLiteral("stale");
        shared().TempFolder = QStringLiteral("stale");
        shared().GreetingLines = {QStringLiteral("left over")};
        TFrm_Main w;
        // Qt returns the program folder without a closing slash, whereas AppFolder must end in
        // one.
        QCOMPARE(shared().AppFolder, QCoreApplication::applicationDirPath() + u'/');
        QCOMPARE(shared().TempFolder, GetTempDir());
        QVERIFY(shared().GreetingLines.isEmpty());
        QVERIFY(w.DragRecordsWhere.isEmpty());
        // The window has not been shown yet. Start-up belongs to the first show, not to
        // construction.
        QVERIFY(!w.startUpDone());
    }

    // A null file means that none is written, which the test tells apart with isNull(). The rows
    // cover the defaults 9 and 7, section and key names matched without regard to case, and text
    // that is not a number, which falls back to 9 while the absent second key gives 7.
    void settingsOnFirstShow_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no settings file
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("aheadDays");
        QTest::newRow("no file") << QByteArray() << 9 << 7;
        QTest::newRow("lower-case names")
            << QByteArray("[display option]\ngridfontsize=12\n[birremdays option]\nbirremaheaddays=3\n")
            << 12 << 3;
        QTest::newRow("not a number")
            << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=abc\n") << 9 << 7;
    }
    void settingsOnFirstShow()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, fontSize);
        QFETCH(int, aheadDays);
        // The file has to be in place before show(), because the settings are read during the
        // first show.
        if (!file.isNull())
            writeSettings(file);
        TFrm_Main w;
        w.show();
        // No event loop is run in between, so the whole start-up has to finish inside show()
        // itself.
        QVERIFY(w.startUpDone());
        QCOMPARE(shared().GridFontSize, fontSize);
        QCOMPARE(shared().BirthdayAheadDays, aheadDays);
        // The one font size from the settings applies to the three grids and the tree alike, not
        // just to the card list.
        for (const char* view : {"Grid_BCList", "GD_AlterList", "GD_ActiveList", "Tree_Ctype"})
            QCOMPARE(child(w, QString::fromUtf8(view))->font().pointSize(), fontSize);
    }

    // Hiding to the notification area and showing again must not rerun the start-up.
    void showSequenceRunsOnce()
    {
        writeSettings("[DISPLAY OPTION]\nGRIDFONTSIZE=12\n");
        TFrm_Main w;
        w.show();
        // The file now says 15 while the window has already taken 12. If showing it again reread
        // the settings, the checks below would find 15.
        writeSettings("[DISPLAY OPTION]\nGRIDFONTSIZE=15\n");
        w.hide();
        w.restoreFromTray();
        QVERIFY(w.isVisible());
        QCOMPARE(shared().GridFontSize, 12);
        QCOMPARE(child(w, QStringLiteral("Grid_BCList"))->font().pointSize(), 12);
    }

    void trayIcon_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("double click restores") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("single click does nothing") << int(QSystemTrayIcon::Trigger) << false;
    }
    void trayIcon()
    {
        QFETCH(int, reason);
        QFETCH(bool, shownAfter);
        TFrm_Main w;
        auto* tray = w.findChild<QSystemTrayIcon*>(QStringLiteral("RzTrayIcon1"));
        QVERIFY(tray);
        QVERIFY(!tray->contextMenu());
        w.show();
        // The minimized flag is added to the present state, so the maximized flag stays set
        // underneath. Restoring has to drop the first and keep the second, as tested at the end.
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        w.hide(); // as minimizing does where there is a notification area
        // The signal is emitted by hand, so the reaction of the window can be tested even where
        // the platform has no notification area.
        Q_EMIT tray->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(w.isVisible(), shownAfter);
        if (shownAfter) {
            QVERIFY(!w.isMinimized());
            QVERIFY(w.windowState() & Qt::WindowMaximized);
        }
    }

    void minimizeWithoutNotificationAreaKeepsWindow()
    {
        // Where a notification area exists, minimizing hides the window, so the expectation below
        // holds only without one.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("a notification area is present here");
        TFrm_Main w;
        w.show();
        w.showMinimized();
        // Gives a hide that was put off to the event loop time to happen; checking at once could
        // pass too early. A minimized window still counts as visible, a hidden one does not.
        QTest::qWait(20);
        QVERIFY(w.isVisible());
    }

    // Cancel must leave the event loop running until the timeout, hence the code 77 and a window
    // still shown. OK must end it with 0 and leave the window hidden.
    void exitAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("cancel keeps running") << int(MsgCancel) << kStillRunning << true;
        QTest::newRow("ok ends the program") << int(MsgOk) << 0 << false;
    }
    void exitAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, shownAfter);
        TFrm_Main w;
        w.show();
        // Queued before the loop starts, because the question is asked from inside it and the call
        // that asks needs its answer there.
        m_app->services.prompts->answers.enqueue(answer);
        QCOMPARE(runUntilQuitOr(300, [&w] { w.Exit1Click(); }), exitCode);
        QCOMPARE(w.isVisible(), shownAfter);
        // Exactly one question per exit. A second one, for example from the window closing after
        // OK, would fail here.
        QCOMPARE(m_app->services.prompts->shown.size(), 1);
        const test::ShownMessage& asked = m_app->services.prompts->shown.first();
        QCOMPARE(asked.text, QStringLiteral("Do you confirm to exit?"));
        QCOMPARE(asked.caption, QStringLiteral("Information"));
        QCOMPARE(asked.kind, MsgKind::OkCancel);
    }

    void exitFromMenuEntry()
    {
        TFrm_Main w;
        w.show();
        m_app->services.prompts->answers.enqueue(MsgOk);
        auto* exitItem = w.findChild<QAction*>(QStringLiteral("Exit1"));
        // Triggers the menu action instead of calling Exit1Click(), so it also proves that the
        // entry is connected. If the action were disabled or unconnected, the run would end with
        // 77.
        QCOMPARE(runUntilQuitOr(300, [exitItem] { exitItem->trigger(); }), 0);
    }

    void closeButtonEndsWithoutAsking()
    {
        TFrm_Main w;
        w.show();
        // Closing the window takes a different path from the Exit command: it has to end the loop
        // with 0 although no answer was queued, and the list of shown messages must stay empty.
        QCOMPARE(runUntilQuitOr(300, [&w] { w.close(); }), 0);
        QVERIFY(m_app->services.prompts->shown.isEmpty());
    }

    void tabOrderLeftColumnThenRightArea()
    {
        TFrm_Main w;
        w.show();
        QStringList visited;
        // The order matters. Other focusable widgets may stand between these five, since the walk
        // records only the names listed here.
        const QStringList wanted = {QStringLiteral("Tree_Ctype"), QStringLiteral("GD_AlterList"),
                                    QStringLiteral("Grid_BCList"), QStringLiteral("Cb_QFieldText"),
                                    QStringLiteral("GD_ActiveList")};
        QWidget* start = child(w, QStringLiteral("Tree_Ctype"));
        QWidget* cur = start;
        // The focus chain is a ring, so the walk ends when it is back at the tree. Testing at the
        // bottom lets the starting widget itself be recorded first.
        do {
            if (wanted.contains(cur->objectName()))
                visited << cur->objectName();
            cur = cur->nextInFocusChain();
        } while (cur != start);
        QCOMPARE(visited, wanted);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The moc output is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
