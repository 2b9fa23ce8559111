// The base window, opening one window of a class, the application's error display and
// filling drop-down lists from queries.

#include "foundation/DataSet.h"
#include "foundation/Database.h"
#include "foundation/ui/FrmBase.h"
#include "foundation/ui/PubUnitUi.h"
#include "foundation/ui/QtServices.h"
#include "foundation/ui/VlmApplication.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using namespace vlm;
using vlm::test::ScriptedServices;
using vlm::test::TestDb;

// Exercises dialogs built on TFrm_Base, the one-window-at-a-time opener, the application's
// catching of exceptions, combo filling and the real message box. Around every test run, init
// makes and registers a main window and cleanup deletes it with any base windows left over. Most
// tests that may raise a message create a ScriptedServices first, which records the prompts and
// gives queued answers, so nothing waits for a user. The message box test uses the real prompt
// service instead and presses keys from a timer while the box is open. The program starts its own
// VlmApplication because the exception test depends on that class.
Q_DECLARE_METATYPE(vlm::MsgKind)

namespace {

class FormA : public TFrm_Base {
    Q_OBJECT
public:
    // Counting constructions lets the tests tell a reused window from a newly made one.
    FormA() { ++made; }
    // Static, so it outlives each test; init sets it back to 0.
    static inline int made = 0;
};

// A second window class, standing for the other window that may be open.
class FormB : public TFrm_Base {
    Q_OBJECT
};

// A window with one field of the kind asked for, a line edit after it and a default button.
class KeyForm : public TFrm_Base {
    Q_OBJECT
public:
    // Any kind other than plain, rich or combo gives a line edit; the test table uses "line" for
    // it.
    explicit KeyForm(const QString& firstKind)
    {
        auto* layout = new QVBoxLayout(this);
        if (firstKind == QLatin1String("plain"))
            first = new QPlainTextEdit(this);
        else if (firstKind == QLatin1String("rich"))
            first = new QTextEdit(this);
        else if (firstKind == QLatin1String("combo")) {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            first = combo;
        } else
            first = new QLineEdit(this);
        // Made after the first field, so it follows that field in Qt's default tab order and is
        // where the focus should land when Enter moves on.
        next = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        // Gives an Enter key that the form leaves alone a visible effect, which defaultPressed
        // reports.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++defaultClicks; });
        layout->addWidget(first);
        layout->addWidget(next);
        layout->addWidget(ok);
        // The test keeps this form on the stack, so Qt must not delete it when it closes.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QWidget* first;
    QLineEdit* next;
    QPushButton* ok;
    int defaultClicks = 0;
    // A dialog presses its default button with an animated click, which ends later.
    bool defaultPressed() const { return ok->isDown() || defaultClicks > 0; }
};

// Throws from a slot, with the type of exception chosen by kind, to see what the application does
// with it.
class Thrower : public QObject {
    Q_OBJECT
public:
    QString kind;
    // Raised by a call queued behind the throwing one, as proof that the event loop went on.
    int ranAfter = 0;
public Q_SLOTS:
    void fail()
    {
        if (kind == QLatin1String("db"))
            throw DbError(QStringLiteral("no such table: Nowhere"));
        if (kind == QLatin1String("std"))
            throw std::runtime_error("disk I/O error");
        // An int is not derived from std::exception, so it gets past handlers for that class and
        // reaches the case for anything else.
        throw 42;
    }
};

// Carries out deletions that were posted but wait for an event loop. A null receiver means those
// of all objects, so a test can check right away that a closed window is gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts top-level windows of exactly class T, hidden ones included. typeid on the dereferenced
// pointer gives the run-time class, so a class derived from T would not count, as it would with
// qobject_cast.
template <class T>
int countWindowsOf()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += typeid(*w) == typeid(T) ? 1 : 0;
    return n;
}

QStringList itemsOf(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out.append(combo.itemText(i));
    return out;
}

} // namespace

class TestBaseUi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void objectNameComesFromClass();
    void closingReleasesWindow_data();
    void closingReleasesWindow();

    void showOnlyFormWithOnlyMainAsksNothing();
    void showOnlyFormReusesHiddenInstance();
    void showOnlyFormClosesOthersOnOk();
    void showOnlyFormCancelKeepsOthersAndShowsNothing();
    void showOnlyFormModalRunsAndReleases();

    void enterKey_data();
    void enterKey();

    void notifyShowsErrorAndGoesOn_data();
    void notifyShowsErrorAndGoesOn();

    void fillComboFromQuery_data();
    void fillComboFromQuery();

    void realMessageBox_data();
    void realMessageBox();

private:
    QWidget* m_main = nullptr;
};

// Qt Test calls this before every test function and again for every data row, so no row sees the
// windows or the count of an earlier one.
void TestBaseUi::init()
{
    FormA::made = 0;
    m_main = new QWidget;
    m_main->setWindowTitle(QStringLiteral("Velmora - Main Dialog"));
    m_main->show();
    setMainWindow(m_main);
}

// Runs after a failed test as well, so windows created with new may be left for it. The list of
// top-level widgets is a copy, so deleting does not change the list being walked. Deleting a
// window also drops its own pending deferred deletion.
void TestBaseUi::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFrm_Base*>(w) || w == m_main)
            delete w;
    }
    m_main = nullptr;
    // Clears the registered pointer, which would otherwise still point to the deleted main window.
    setMainWindow(nullptr);
    flushDeletes();
}

void TestBaseUi::objectNameComesFromClass()
{
    TFrm_Base base;
    QCOMPARE(base.objectName(), QStringLiteral("TFrm_Base"));
    QVERIFY(base.Act.isEmpty());
    auto* a = new FormA;
    // While the base constructor runs, the object's meta-object is still that of TFrm_Base, so a
    // derived name cannot be known there. Polishing happens after construction, when the class is
    // complete, and the name is checked after it.
    a->ensurePolished();
    QCOMPARE(a->objectName(), QStringLiteral("FormA"));
}

void TestBaseUi::closingReleasesWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close") << "close";
    QTest::newRow("accept") << "accept";
    QTest::newRow("reject") << "reject";
}

void TestBaseUi::closingReleasesWindow()
{
    QFETCH(QString, how);
    // QPointer turns null when its object is destroyed, which makes the release visible.
    QPointer<FormA> form(new FormA);
    form->show();
    if (how == QLatin1String("close"))
        form->close();
    else if (how == QLatin1String("accept"))
        form->accept();
    else
        form->reject();
    // The deletion is deferred, so the pointer may be checked only after this call, whichever way
    // the dialog ended.
    flushDeletes();
    QVERIFY(form.isNull());
}

void TestBaseUi::showOnlyFormWithOnlyMainAsksNothing()
{
    // No answer is queued, because no question is expected.
    ScriptedServices services;
    auto* hiddenB = new FormB; // hidden windows of other classes do not count
    QPointer<FormA> form = ShowOnlyForm<FormA>(false);
    QVERIFY(services.prompts->shown.isEmpty());
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(FormA::made, 1);
    QVERIFY(m_main->isVisible());
    QVERIFY(!hiddenB->isVisible());
}

void TestBaseUi::showOnlyFormReusesHiddenInstance()
{
    ScriptedServices services;
    // Made but never shown. The count stays 1 after ShowOnlyForm, so this hidden window was taken
    // and no second one built.
    auto* existing = new FormA;
    QVERIFY(!existing->isVisible());
    QPointer<FormA> form = ShowOnlyForm<FormA>(false);
    QCOMPARE(form.data(), existing);
    QVERIFY(existing->isVisible());
    QCOMPARE(FormA::made, 1);
    QCOMPARE(countWindowsOf<FormA>(), 1);

    // And again while it is visible: no question about itself, still the one instance.
    QCOMPARE(ShowOnlyForm<FormA>(false).data(), existing);
    QVERIFY(services.prompts->shown.isEmpty());
    QCOMPARE(FormA::made, 1);
}

void TestBaseUi::showOnlyFormClosesOthersOnOk()
{
    ScriptedServices services;
    QPointer<FormB> other(new FormB);
    other->show();
    // Must be queued before the call, since the question is asked and answered inside it.
    services.prompts->answers.enqueue(MsgOk);

    QPointer<FormA> form = ShowOnlyForm<FormA>(false);
    QCOMPARE(services.prompts->shown.size(), 1);
    // The three escaped bytes are the UTF-8 form of the full-width question mark U+FF1F; an ASCII
    // question mark would not compare equal.
    QCOMPARE(services.prompts->shown[0].text,
             QString::fromUtf8("Do you Confirm to Close other Existing Windows\xEF\xBC\x9F"));
    QCOMPARE(services.prompts->shown[0].caption, QStringLiteral("Information"));
    QCOMPARE(services.prompts->shown[0].kind, MsgKind::OkCancel);
    QVERIFY(form && form->isVisible());
    // Closing the other window posts its deletion, so it is gone only after this.
    flushDeletes();
    QVERIFY(other.isNull());
    QVERIFY(m_main->isVisible());
}

void TestBaseUi::showOnlyFormCancelKeepsOthersAndShowsNothing()
{
    ScriptedServices services;
    auto* other = new FormB;
    other->show();
    services.prompts->answers.enqueue(MsgCancel);

    QPointer<FormA> form = ShowOnlyForm<FormA>(false);
    QVERIFY(form.isNull());
    QCOMPARE(services.prompts->shown.size(), 1);
    QVERIFY(other->isVisible());
    // Zero constructions show that the question comes before the window is built; a refusal leaves
    // nothing to clean up.
    QCOMPARE(FormA::made, 0);
    QCOMPARE(countWindowsOf<FormA>(), 0);
}

void TestBaseUi::showOnlyFormModalRunsAndReleases()
{
    ScriptedServices services;
    bool wasModal = false;
    // ShowOnlyForm(true) returns only when the window closes. The timer is set beforehand and
    // fires inside the modal event loop, where it notes the active window and closes it; otherwise
    // the test would hang.
    QTimer::singleShot(0, this, [&wasModal] {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = qobject_cast<FormA*>(modal) != nullptr;
        if (modal)
            modal->close();
    });
    QPointer<FormA> form = ShowOnlyForm<FormA>(true);
    QVERIFY(wasModal);
    QCOMPARE(FormA::made, 1);
    // The window is closed when the call returns, but its deletion is still pending.
    flushDeletes();
    QVERIFY(form.isNull());
    QCOMPARE(countWindowsOf<FormA>(), 0);
}

// In every row exactly one of the last three columns is true: Enter moves to the next field, adds
// a line break or presses the default button.
void TestBaseUi::enterKey_data()
{
    QTest::addColumn<QString>("firstKind");
    QTest::addColumn<bool>("keyPreview");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<bool>("newLine");
    QTest::addColumn<bool>("defaultPressed");

    QTest::newRow("line edit") << "line" << true << int(Qt::Key_Return) << true << false << false;
    QTest::newRow("line edit, keypad Enter") << "line" << true << int(Qt::Key_Enter) << true << false << false;
    QTest::newRow("editable combo") << "combo" << true << int(Qt::Key_Return) << true << false << false;
    QTest::newRow("plain text field") << "plain" << true << int(Qt::Key_Return) << false << true << false;
    QTest::newRow("rich text field") << "rich" << true << int(Qt::Key_Return) << false << true << false;
    // With key preview off, Enter follows the usual dialog path and reaches the default button
    // instead of moving the focus.
    QTest::newRow("without key preview") << "line" << false << int(Qt::Key_Return) << false << false << true;
}

void TestBaseUi::enterKey()
{
    QFETCH(QString, firstKind);
    QFETCH(bool, keyPreview);
    QFETCH(int, key);
    QFETCH(bool, movesOn);
    QFETCH(bool, newLine);
    QFETCH(bool, defaultPressed);

    KeyForm form(firstKind);
    form.keyPreview = keyPreview;
    form.show();
    QApplication::setActiveWindow(&form);
    // Keyboard focus needs an active window, so the test waits for it before setting the focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.first->setFocus();
    QCOMPARE(form.focusWidget(), form.first);

    // The key goes to the widget that really has the focus. Keypad Enter carries the keypad
    // modifier, as it does from a real keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(form.focusWidget() == form.next, movesOn);
    QCOMPARE(form.defaultPressed(), defaultPressed);
    // Stays empty for the line edit and the combo box, so those rows must expect no line break.
    QString text;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(form.first))
        text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(form.first))
        text = rich->toPlainText();
    QCOMPARE(text.contains(QLatin1Char('\n')), newLine);
}

void TestBaseUi::notifyShowsErrorAndGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("data layer error") << "db" << "no such table: Nowhere";
    QTest::newRow("standard exception") << "std" << "disk I/O error";
    QTest::newRow("anything else") << "other" << "Unknown error";
}

void TestBaseUi::notifyShowsErrorAndGoesOn()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    // The catching under test belongs to this application class; with a plain QApplication the
    // exceptions would not be turned into messages.
    QVERIFY(qobject_cast<VlmApplication*>(qApp));

    ScriptedServices services;
    Thrower thrower;
    thrower.kind = kind;
    QPushButton button;
    connect(&button, &QPushButton::clicked, &thrower, &Thrower::fail);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // Once from an event handler (a click) and once from a queued call.
    QTest::mouseClick(&button, Qt::LeftButton);
    // Both queued calls have the same receiver, so Qt delivers them in the order posted: first the
    // throw, then the count.
    QMetaObject::invokeMethod(&thrower, &Thrower::fail, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&thrower, [&thrower] { ++thrower.ranAfter; }, Qt::QueuedConnection);
    // Runs the event loop until the second call has been made; reaching 1 means the exception
    // before it did not stop delivery.
    QTRY_COMPARE(thrower.ranAfter, 1);

    // One message for the click and one for the queued call.
    QCOMPARE(services.prompts->shown.size(), 2);
    for (const auto& shown : services.prompts->shown) {
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.caption, QStringLiteral("Velmora"));
        QCOMPARE(shown.kind, MsgKind::Error);
    }
}

void TestBaseUi::fillComboFromQuery_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("textAfter");

    const QString ordered = QStringLiteral("select Name, Ord from Pick order by Ord");
    // The order of Ord 1 to 5. The null name at 2 becomes an empty item rather than being skipped,
    // and the number 42 becomes text.
    const QStringList rows{"Zoë", "", "Alpha", "42", "Beta"};
    QTest::newRow("rows in query order") << ordered << true << rows << false << "typed text";
    // "Beta" was item 1 of the old list and is item 4 of the new one, so the choice is kept by its
    // text, not by its position.
    QTest::newRow("fixed list keeps its choice") << ordered << false << rows << false << "Beta";
    QTest::newRow("no rows") << "select Name from Pick where Ord < 0" << true << QStringList() << false
                             << "typed text";
    // A failed query still empties the list, but what the user typed stays.
    QTest::newRow("bad query") << "select Name from NoSuchTable" << true << QStringList() << true
                               << "typed text";
    // Without an edit field the text is that of the chosen item, and an emptied list has none.
    QTest::newRow("bad query, fixed list") << "select Nonsense(" << false << QStringList() << true << "";
}

void TestBaseUi::fillComboFromQuery()
{
    QFETCH(QString, sql);
    QFETCH(bool, editable);
    QFETCH(QStringList, items);
    QFETCH(bool, fails);
    QFETCH(QString, textAfter);

    ScriptedServices services;
    TestDb testDb;
    Database& db = testDb.db();
    db.exec(QStringLiteral("create table Pick (Name text, Ord integer)"));
    // Inserted out of order, so the expected list can come only from the query's order by.
    const QList<QPair<QVariant, int>> rows{
        {QStringLiteral("Beta"), 5}, {QStringLiteral("Zoë"), 1}, {QVariant(), 2},
        {QStringLiteral("Alpha"), 3}, {42, 4}};
    for (const auto& [name, ord] : rows)
        db.exec(QStringLiteral("insert into Pick (Name, Ord) values (@n, @o)"), {{"n", name}, {"o", ord}});

    QComboBox combo;
    combo.setEditable(editable);
    // "old" is not in the table and must be gone after the refill.
    combo.addItems({QStringLiteral("old"), QStringLiteral("Beta")});
    if (editable)
        combo.setEditText(QStringLiteral("typed text"));
    else
        combo.setCurrentIndex(1);
    int textSignals = 0;
    // Connected after the starting text is set, so only changes made by the refill are counted.
    connect(&combo, &QComboBox::currentTextChanged, this, [&textSignals] { ++textSignals; });

    DataSet ds(db);
    FillComboFromQuery(&combo, &ds, sql);

    QCOMPARE(itemsOf(combo), items);
    QCOMPARE(combo.currentText(), textAfter);
    if (fails) {
        // The failure arrives as one message and not as an exception, so the caller goes on with
        // an empty list.
        QCOMPARE(services.prompts->shown.size(), 1);
        QCOMPARE(services.prompts->shown[0].text,
                 QStringLiteral("Database Connection Error,please Restart the Application!"));
        QCOMPARE(services.prompts->shown[0].caption, QStringLiteral("Information"));
        QCOMPARE(services.prompts->shown[0].kind, MsgKind::Ok);
    } else {
        QVERIFY(services.prompts->shown.isEmpty());
        // A successful refill keeps the text and must be silent, or listeners would take it for a
        // choice by the user.
        QCOMPARE(textSignals, 0);
    }
}

void TestBaseUi::realMessageBox_data()
{
    // MsgKind can be a column type because of the metatype declaration at the top.
    QTest::addColumn<vlm::MsgKind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("result");

    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("okcancel Enter") << MsgKind::OkCancel << int(Qt::Key_Return) << int(QMessageBox::Question)
                                    << okCancel << int(MsgOk);
    QTest::newRow("okcancel Esc") << MsgKind::OkCancel << int(Qt::Key_Escape) << int(QMessageBox::Question)
                                  << okCancel << int(MsgCancel);
    QTest::newRow("yesno Enter") << MsgKind::YesNo << int(Qt::Key_Return) << int(QMessageBox::Question)
                                 << yesNo << int(MsgYes);
    QTest::newRow("yesno Esc") << MsgKind::YesNo << int(Qt::Key_Escape) << int(QMessageBox::Question)
                               << yesNo << int(MsgNo);
    // With OK as the only button, Esc counts as pressing it, so the result is MsgOk and not
    // MsgCancel.
    QTest::newRow("error Esc") << MsgKind::Error << int(Qt::Key_Escape) << int(QMessageBox::Critical)
                               << int(QMessageBox::Ok) << int(MsgOk);
    QTest::newRow("ok Enter") << MsgKind::Ok << int(Qt::Key_Return) << int(QMessageBox::Information)
                              << int(QMessageBox::Ok) << int(MsgOk);
    const int saveDiscard = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    // The Save button is reported as MsgYes; there is no separate result for saving in this row.
    QTest::newRow("save/discard Enter saves") << MsgKind::SaveDiscardCancel << int(Qt::Key_Return)
                                              << int(QMessageBox::Question) << saveDiscard << int(MsgYes);
    QTest::newRow("save/discard Esc cancels") << MsgKind::SaveDiscardCancel << int(Qt::Key_Escape)
                                              << int(QMessageBox::Question) << saveDiscard << int(MsgCancel);
}

void TestBaseUi::realMessageBox()
{
    QFETCH(vlm::MsgKind, kind);
    QFETCH(int, key);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, result);

    QtPromptService prompts;
    // -1 matches no expected value, so the test fails if the timer finds no message box.
    int shownIcon = -1;
    int shownButtons = -1;
    QString shownText;
    // message() blocks until the box closes, so the timer is set first and runs inside the box's
    // event loop. It reads icon, buttons and text before the key press, since that ends the box.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shownIcon = box->icon();
        shownButtons = int(box->standardButtons());
        shownText = box->windowTitle() + QLatin1Char('|') + box->text();
        QTest::keyClick(box, Qt::Key(key));
    });
    // The tags must arrive in the box's text unchanged, neither escaped nor removed.
    QCOMPARE(prompts.message(QStringLiteral("<b>not markup</b>"), QStringLiteral("Information"), kind), result);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(shownText, QStringLiteral("Information|<b>not markup</b>"));
}

int main(int argc, char** argv)
{
    // Has to exist before any widget is made, and takes the place of the plain QApplication that
    // QTEST_MAIN would create.
    VlmApplication app(argc, argv);
    TestBaseUi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_baseui.moc"
