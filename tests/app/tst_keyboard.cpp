// Every window can be driven by the keyboard alone: each control it shows can be reached with
// Tab, no two controls share an access key, an access key on a caption leads to its field, and
// Esc closes a window that holds nothing typed.

#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInitDB.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "admin/ui/FrmLookupList.h"
#include "backup/ui/FrmBackupKey.h"
#include "backup/ui/FrmDBBackup.h"
#include "cards/ui/FrmBCard.h"
#include "cards/ui/FrmImgView.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/FrmSetPassword.h"
#include "interchange/ui/FrmImportExcelRec.h"
#include "reports/ui/FrmReportDesigner.h"
#include "reports/ui/FrmReportDesignerPageSetup.h"
#include "reports/ui/FrmReportPreview.h"
#include "mainwindow/ui/FrmMain.h"
#include "merge/ui/FrmMergeCards.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/FrmAlertManage.h"
#include "notes/ui/FrmAlertWindow.h"
#include "notes/ui/FrmBornReminder.h"
#include "search/ui/FrmFind.h"
#include "search/ui/FrmTautology.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>
#include "TestPaths.h"

using namespace vlm;

namespace {

using Factory = std::function<QWidget*()>;

// The access key of a text ("&Save" -> 'S'), or 0; "&&" is a literal ampersand.
QChar accessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return {};
}

bool shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->isEnabled();
}

// Inside a control that takes the focus for it (the line edit of a combo box, a spin box's edit,
// the viewport of a list), or in a tool bar whose commands are in the menus.
bool partOfAnother(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QToolBar*>(p))
            return true;
    }
    return false;
}

bool takesInput(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w))
        return !e->isReadOnly();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// What keeps the window from being driven by the keyboard, one line a fault.
// With withMenuBar the titles of the window's menu bar count among its access keys.
QStringList keyboardFaults(QWidget* window, bool withMenuBar = false)
{
    QStringList faults;
    QHash<QChar, QStringList> keys;
    auto keyOf = [&](QWidget* w, const QString& text) {
        const QChar k = accessKey(text);
        if (!k.isNull())
            keys[k].append(w->objectName().isEmpty() ? QString(text).remove(u'&') : w->objectName());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shown(w, window) || w->window() != window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->textFormat() == Qt::RichText || label->text().contains(u'<'))
                continue;
            if (!accessKey(label->text()).isNull()) {
                if (!label->buddy())
                    faults << QStringLiteral("caption '%1' has an access key but no field").arg(label->text());
                keyOf(w, label->text());
            }
            continue;
        }
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (box->isCheckable())
                keyOf(w, box->title());
            continue;
        }
        // The menu bar's titles share the window's access keys: Alt opens the menu.
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            if (!withMenuBar)
                continue;
            for (QAction* a : bar->actions())
                if (a->isVisible() && a->isEnabled())
                    keyOf(w, a->text());
            continue;
        }
        if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabEnabled(i) && tabs->isTabVisible(i))
                    keyOf(w, tabs->tabText(i));
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !partOfAnother(w))
            keyOf(w, b->text());
        if (!takesInput(w) || partOfAnother(w))
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            faults << QStringLiteral("%1 (%2) cannot be reached with Tab")
                          .arg(w->objectName().isEmpty() ? QStringLiteral("a control") : w->objectName(),
                               QString::fromLatin1(w->metaObject()->className()));
    }
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        if (it.value().size() > 1)
            faults << QStringLiteral("access key %1 used by %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    return faults;
}

// The merge window over one group of two cards whose companies differ, so that its grid holds a
// drop-down.
QWidget* mergeWindowWithAGroup()
{
    QList<qint64> ids;
    for (const char* company : {"Nordwave", "Nordwave AB"}) {
        conn().exec(QStringLiteral("insert into BusinessCard (Card_ID, Firstname, LastName, CompanyName0, Pid, RecState) "
                                   "values (@n, 'Anna', 'Lindqvist', @c, 1, 0)"),
                    {{QStringLiteral("n"), 10 + ids.size()}, {QStringLiteral("c"), QString::fromLatin1(company)}});
        ids << conn().lastInsertId();
    }
    auto* w = new TFrm_MergeCards;
    w->setGroups({MergeGroup{ids, {DuplicateField::Name}}});
    return w;
}

// The windows the list of changed access keys names, by class.
QWidget* makeWindow(const QString& className)
{
    if (className == QLatin1String("TFrm_Main"))
        return new TFrm_Main;
    if (className == QLatin1String("TFrm_Find"))
        return new TFrm_Find;
    if (className == QLatin1String("TFrm_AlertManage"))
        return new TFrm_AlertManage;
    if (className == QLatin1String("TFrm_ImporanceLevelType"))
        return new TFrm_ImporanceLevelType;
    if (className == QLatin1String("TFrm_Login"))
        return new TFrm_Login;
    if (className == QLatin1String("TFrm_SetPassword"))
        return new TFrm_SetPassword;
    return nullptr;
}

// Every caption a window shows: labels, buttons, group boxes and tabs.
QStringList captionsOf(const QWidget* window)
{
    QStringList out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w))
            out << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            out << button->text();
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            out << box->title();
        else if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                out << tabs->tabText(i);
    }
    return out;
}

// The rows of the list of access keys that differ from the design, in docs/ARCHITECTURE.md:
// window class, the design's caption, the caption shown, why.
QList<QStringList> changedAccessKeys()
{
    QFile doc(vlm::test::sourceDir() + QStringLiteral("/docs/ARCHITECTURE.md"));
    if (!doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QStringList> rows;
    bool inList = false;
    for (const QString& raw : QString::fromUtf8(doc.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("- **Access keys that differ from the design.**")))
            inList = true;
        else if (inList && line.startsWith(QLatin1String("- **")))
            break;
        if (!inList || !line.startsWith(QLatin1String("| `")))
            continue;
        QStringList cells = line.split(u'|');
        if (cells.size() < 6)
            continue;
        cells = cells.mid(1, 4);
        for (QString& c : cells)
            c = c.trimmed();
        cells[0].remove(u'`');
        rows << cells;
    }
    return rows;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;

private slots:
    void init()
    {
        m_app.emplace();
        m_app->db().exec("insert into BusinessCard (Card_ID, CompanyName1, Pid, RecState) values (1, 'Acme', 1, 0)");
    }
    void cleanup() { m_app.reset(); }

    void everyWindow_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("escCloses");
        QTest::newRow("main window") << Factory([] { return new TFrm_Main; }) << false;
        // Esc in the card editor leaves the format mode and never closes it (a pending card would go).
        QTest::newRow("card editor") << Factory([] { return new TFrm_BCard; }) << false;
        QTest::newRow("image viewer") << Factory([] { return new TFrm_ImgView; }) << false;
        QTest::newRow("search") << Factory([] { return new TFrm_Find; }) << true;
        QTest::newRow("duplicate check") << Factory([] { return new TFrm_Tautology; }) << true;
        QTest::newRow("merge cards") << Factory([] { return mergeWindowWithAGroup(); }) << true;
        QTest::newRow("merge cards, no group") << Factory([] { return new TFrm_MergeCards; }) << true;
        QTest::newRow("contact notes") << Factory([] { return new TFrm_ActiveList; }) << true;
        QTest::newRow("reminders") << Factory([] { return new TFrm_AlertManage; }) << true;
        QTest::newRow("birthday reminder") << Factory([] { return new TFrm_BornReminder; }) << true;
        QTest::newRow("about") << Factory([] { return new TFrm_About; }) << true;
        QTest::newRow("position list") << Factory([] { return new TFrm_TitleType; }) << true;
        QTest::newRow("importance levels") << Factory([] { return new TFrm_ImporanceLevelType; }) << true;
        QTest::newRow("info from types") << Factory([] { return new TFrm_InfoFromType; }) << true;
        QTest::newRow("action types") << Factory([] { return new TFrm_ActionType; }) << true;
        QTest::newRow("typed confirmation") << Factory([] { return new TFrm_InputBoxCustom; }) << true;
        QTest::newRow("reminder pop-up") << Factory([] { return new TFrm_AlertWindow; }) << true;
        QTest::newRow("initialise database") << Factory([] { return new TFrm_InitDB; }) << true;
        QTest::newRow("import from a workbook") << Factory([] { return new TFrm_ImportExcelRec; }) << true;
        QTest::newRow("report preview") << Factory([] { return new TFrm_ReportPreview; }) << true;
        QTest::newRow("report designer") << Factory([] { return new TFrm_ReportDesigner; }) << true;
        QTest::newRow("designer page set-up") << Factory([] { return new TFrm_ReportDesignerPageSetup; }) << true;
        QTest::newRow("login") << Factory([] { return new TFrm_Login; }) << true;
        QTest::newRow("set password") << Factory([] { return new TFrm_SetPassword; }) << true;
        QTest::newRow("backup and restore") << Factory([] { return new TFrm_DBBackup(QDir::tempPath()); }) << true;
        QTest::newRow("key of a backup")
            << Factory([] { return new TFrm_BackupKey(QStringLiteral("cards.vlm"), [](const QString&) { return false; }); })
            << true;
    }
    // Alt with a letter opens a menu of the menu bar only where no control of the window has
    // that access key.
    void menuBarKeysAreTheWindowsOwn()
    {
        TFrm_Main window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList faults = keyboardFaults(&window, true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // Each access key that differs from the design is listed in docs/ARCHITECTURE.md, and the
    // window shows the caption as listed there.
    void changedAccessKeysAreListed()
    {
        const QList<QStringList> rows = changedAccessKeys();
        QVERIFY2(rows.size() >= 8, qPrintable(QString::number(rows.size())));
        for (const QStringList& row : rows) {
            const QString& window = row[0];
            const QString& design = row[1];
            const QString& shown = row[2];
            QVERIFY2(!row[3].isEmpty(), qPrintable(shown + ": no reason given"));
            QCOMPARE(QString(design).remove(u'&'), QString(shown).remove(u'&'));
            QVERIFY2(accessKey(design) != accessKey(shown), qPrintable(shown));
            std::unique_ptr<QWidget> w(makeWindow(window));
            QVERIFY2(w, qPrintable(window + ": unknown window"));
            const QStringList captions = captionsOf(w.get());
            QVERIFY2(captions.contains(shown), qPrintable(window + ": no caption " + shown));
            QVERIFY2(!captions.contains(design), qPrintable(window + ": still shows " + design));
        }
    }

    void everyWindow()
    {
        QFETCH(Factory, make);
        QFETCH(bool, escCloses);
        std::unique_ptr<QWidget> window(make());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList faults = keyboardFaults(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        if (escCloses) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
            QTest::keyClick(target, Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), "Esc leaves the window open");
        }
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
