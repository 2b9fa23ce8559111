// The lookup lists and their setup windows: the show order proposed for a new entry, the check
// of a typed show order, adding, editing, cancelling and deleting entries with the counter and
// the modes, a value the database refuses, closing with an unsaved entry, driving a window by
// keyboard, the drop-down lists that offer the entries, and the main window's menu entries.

#include "admin/LookupLists.h"
#include "admin/ui/FrmLookupList.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/FrmMain.h"
#include "search/ui/FrmFind.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <limits>
#include <optional>

using namespace vlm;

// Lets a QTest data table carry a LookupKind as a column type that QFETCH reads back. The macro
// belongs at global scope, so the enum is named with its namespace.
Q_DECLARE_METATYPE(vlm::LookupKind)

namespace {

// Maps a kind to its window class. The window has no parent, so the caller owns it. open() uses
// the result without testing it, so a new kind needs its own case here.
TFrm_LookupList* makeWindow(LookupKind kind)
{
    switch (kind) {
    case LookupKind::TitleType:
        return new TFrm_TitleType;
    case LookupKind::ImpLevel:
        return new TFrm_ImporanceLevelType;
    case LookupKind::InfoFromType:
        return new TFrm_InfoFromType;
    case LookupKind::ActionType:
        return new TFrm_ActionType;
    }
    return nullptr;
}

// The highest show order of each list as the shipped database has it.
int seededMax(LookupKind kind)
{
    // The tests also use these numbers as row counts, which holds only while the seeded orders run
    // from 1 upwards without gaps. A changed seed must be followed here.
    switch (kind) {
    case LookupKind::TitleType:
        return 14;
    case LookupKind::ImpLevel:
        return 4;
    case LookupKind::InfoFromType:
        return 9;
    case LookupKind::ActionType:
        return 7;
    }
    return -1;
}

// Gives a test one run for each kind of list. It serves tests whose expected values can all be
// worked out from the kind alone.
void addKindRows()
{
    QTest::addColumn<LookupKind>("kind");
    QTest::newRow("positions") << LookupKind::TitleType;
    QTest::newRow("importance levels") << LookupKind::ImpLevel;
    QTest::newRow("info from") << LookupKind::InfoFromType;
    QTest::newRow("action types") << LookupKind::ActionType;
}

} // namespace

// Most tests follow one path: fillTable() replaces the rows of a list, open() shows its window,
// key and button events drive it, and stored() reads the table back to compare it with what the
// window shows. Questions and messages go to scripted prompts, so an answer has to be queued
// before the action that asks. QTest runs init() and cleanup() around each data row, so no row
// sees the database or the window of another.
class TestLookups : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Holds the settings file of the running test. It is optional so that init() can build a new
    // directory each time.
    std::optional<QTemporaryDir> m_dir;
    // A guarded pointer, because a window can be gone before the test ends, as keyboardOnly()
    // expects after Esc. It then reads as null and cleanup() has nothing left to delete.
    QPointer<TFrm_LookupList> m_form;

    // Usable only between init() and cleanup(), while m_app holds a fixture.
    Database& db() { return m_app->db(); }
    // Tests queue replies in its answers and read what was asked from its shown list.
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // Remembers the window for cleanup(). Only the latest one is kept, so a test should open no
    // more than one this way. The returned reference ends with the window, while m_form can still
    // be tested after that.
    TFrm_LookupList& open(LookupKind kind)
    {
        m_form = makeWindow(kind);
        m_form->show();
        return *m_form;
    }
    // The stored entries as "name:order", in the order they were added.
    QStringList stored(const LookupList& list)
    {
        // Queries the database through a data set of its own, so typing that the window has not
        // saved does not appear here.
        DataSet ds(db());
        // Sorting by Ids and not by show order puts a new entry last whatever its order is. Tests
        // can therefore expect the earlier list plus one item.
        ds.setSql(QStringLiteral("select %1, %2 from %3 order by Ids").arg(list.nameField, list.orderField, list.table));
        ds.open();
        QStringList out;
        // A missing order is written as the word null, so it can't be mistaken for 0 or for empty
        // text: an entry Low without an order gives "Low:null".
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.textAt(r, 0) + u':' + (ds.isNullAt(r, 1) ? QStringLiteral("null") : ds.textAt(r, 1));
        return out;
    }
    // The names the window's grid shows, top to bottom.
    static QStringList gridNames(const TFrm_LookupList& w)
    {
        QStringList out;
        // Reads the view's own model, so the rows come in the order the grid has them. Column 1 is
        // the name; column 0 is the show order and column 2 the hidden key.
        const QAbstractItemModel* m = w.EH_Title->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 1).data().toString();
        return out;
    }
    // Replaces all rows of a list. The tests call it before open(), so that the window loads the
    // prepared rows. Rows are inserted in the order given, which is the order stored() is expected
    // to return.
    void fillTable(const LookupList& list, const QList<QPair<QString, QVariant>>& rows)
    {
        db().exec(QStringLiteral("delete from %1").arg(list.table));
        // Names of tables and columns can't be bound as SQL parameters, so they go into the text,
        // while the values are bound. An empty QVariant as the order stands for an entry without
        // one.
        for (const auto& [name, order] : rows)
            db().exec(QStringLiteral("insert into %1 (%2, %3) values (@n, @o)").arg(list.table, list.nameField, list.orderField),
                      {{QStringLiteral("n"), name}, {QStringLiteral("o"), order}});
    }
    // Replaces the content of a box with key events rather than setText(), so the window reacts as
    // it does to a user. An empty text just clears the box.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar ch : text) {
            // The char form of keyClick() suits ASCII only. In "Névé" the N and v take this
            // branch, while é, code 233, is sent as the text of an unknown key.
            if (ch.unicode() < 128)
                QTest::keyClick(edit, ch.toLatin1());
            else // keys beyond ASCII arrive as text
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    // Browse mode: list commands on, Save and Cancel off, boxes read-only; edit mode the reverse.
    static void verifyMode(const TFrm_LookupList& w, bool editing)
    {
        // The check macros return from this helper only. A mismatch marks the test as failed, but
        // the calling test goes on with its next line.
        QCOMPARE(w.isEditing(), editing);
        // The casts give the list one common element type. On a mismatch the object name tells
        // which widget was in the wrong state.
        for (const QWidget* b : {static_cast<QWidget*>(w.Btn_Add), static_cast<QWidget*>(w.Btn_Edit),
                                 static_cast<QWidget*>(w.Btn_Del), static_cast<QWidget*>(w.Btn_Close),
                                 static_cast<QWidget*>(w.Nav), static_cast<QWidget*>(w.EH_Title)})
            QVERIFY2(b->isEnabled() == !editing, qPrintable(b->objectName()));
        QCOMPARE(w.Btn_Save->isEnabled(), editing);
        QCOMPARE(w.Btn_Cancel->isEnabled(), editing);
        QCOMPARE(w.Edt_Title->isReadOnly(), !editing);
        QCOMPARE(w.Edt_Order->isReadOnly(), !editing);
    }

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
        // Points the settings at the temporary directory, so a test neither reads nor changes the
        // VLM.ini of the machine it runs on.
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
    }
    // Takes things down in the reverse order of use: the window first, since it works on the
    // fixture's database, then the directory, then the fixture. QTest calls this after a failed
    // test too.
    void cleanup()
    {
        delete m_form.data();
        m_dir.reset();
        m_app.reset();
    }

    // -----------------------------------------------------------------------------------------
    // Without windows

    void nextShowOrder_data()
    {
        // The rule behind the rows is the highest order plus one, or 1 when no row has an order.
        // The orders 1, 7, 2 give 8, so neither the row count nor the last row decides.
        QTest::addColumn<QVariantList>("orders");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QVariantList{} << 1;
        QTest::newRow("after 1, 2, 7") << QVariantList{1, 7, 2} << 8;
        QTest::newRow("equal orders") << QVariantList{3, 5, 5} << 6;
        QTest::newRow("rows without an order") << QVariantList{QVariant(), QVariant()} << 1;
        QTest::newRow("some without an order") << QVariantList{QVariant(), 4} << 5;
        // The highest of -5 and -9 is -5, which gives -4. Negative orders are not lifted to zero
        // first.
        QTest::newRow("below zero") << QVariantList{-5, -9} << -4;
        // One more than 2147483647 would not fit into 32 bits, so the same number is proposed
        // again. Equal orders are allowed, so the entry can still be stored.
        QTest::newRow("at the 32-bit limit")
            << QVariantList{std::numeric_limits<qint32>::max()} << std::numeric_limits<qint32>::max();
    }
    void nextShowOrder()
    {
        QFETCH(QVariantList, orders);
        QFETCH(int, expected);
        // All lists must follow the same rule, so each data row is tried on every table.
        // fillTable() empties a table before its turn.
        for (LookupKind kind : kLookupKinds) {
            const LookupList& list = lookupList(kind);
            QList<QPair<QString, QVariant>> rows;
            for (const QVariant& o : orders)
                rows.append({QStringLiteral("x"), o});
            fillTable(list, rows);
            // The namespace is needed because this test slot has the same name as the function
            // under test and would hide it.
            QCOMPARE(vlm::nextShowOrder(db(), list), expected);
        }
    }

    void storedShowOrder_data()
    {
        // There are three outcomes: accepted with a number, accepted with a null that means no
        // order, and refused. The stored column has no meaning for refused rows.
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("nothing") << QVariant() << true << QVariant();
        QTest::newRow("empty text") << QVariant(QString()) << true << QVariant();
        QTest::newRow("spaces") << QVariant(QStringLiteral("   ")) << true << QVariant();
        QTest::newRow("a number as text") << QVariant(QStringLiteral("7")) << true << QVariant(7);
        QTest::newRow("spaces around") << QVariant(QStringLiteral(" 12 ")) << true << QVariant(12);
        QTest::newRow("below zero") << QVariant(QStringLiteral("-3")) << true << QVariant(-3);
        // A 64-bit number is taken as well as text, and has to come back as a plain int.
        QTest::newRow("a stored number") << QVariant(qlonglong(9)) << true << QVariant(9);
        QTest::newRow("largest") << QVariant(QStringLiteral("2147483647")) << true << QVariant(2147483647);
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << false << QVariant();
        QTest::newRow("a number with letters") << QVariant(QStringLiteral("3x")) << false << QVariant();
        QTest::newRow("a fraction") << QVariant(QStringLiteral("1.5")) << false << QVariant();
        // One above the largest 32-bit number. It has to be refused, not wrapped round to a
        // negative order.
        QTest::newRow("beyond 32 bits") << QVariant(QStringLiteral("2147483648")) << false << QVariant();
    }
    void storedShowOrder()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        // An empty optional means the input was refused. An optional that holds a null QVariant
        // means the entry is accepted without an order.
        const std::optional<QVariant> result = vlm::storedShowOrder(typed);
        QCOMPARE(result.has_value(), accepted);
        // A refused input has no value, so the checks below must not look into the result.
        if (!accepted)
            return;
        QCOMPARE(result->isNull(), stored.isNull());
        if (!stored.isNull()) {
            // The type is checked on its own because toInt() would also turn the text "7" into 7
            // and so hide a result that was never converted.
            QCOMPARE(result->typeId(), int(QMetaType::Int));
            QCOMPARE(result->toInt(), stored.toInt());
        }
    }

    // -----------------------------------------------------------------------------------------
    // The windows

    void looks_data()
    {
        // These texts are compared character by character, including odd spellings, double spaces
        // and line breaks. A change to a window's wording has to be made here too. Caption is the
        // window title and header the label inside, and the two can differ.
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("newHint");
        QTest::addColumn<QString>("closeHint");
        QTest::addColumn<QString>("note");
        QTest::newRow("positions") << LookupKind::TitleType << "Position List Setup" << "Position List Setup"
                                   << "Position" << "&Position" << "Add a New Record" << "Close the Window"
                                   << "Descriptiont:\n  Position type is Contacter's \nPosition.\n"
                                      "  Show Order is ListBox Item's \nOrder.";
        QTest::newRow("importance levels")
            << LookupKind::ImpLevel << "Importance Level Setup" << "Importance Level Setup" << "Importance Level Name"
            << "Importance &Level  Name" << "Add a New Record(Alt-N)" << "Close the Window(Alt-L)"
            << "Description::\n  Importance Level List.....\n";
        // The empty hints are expected values as well: this window must show no tooltip on New and
        // Close.
        QTest::newRow("info from") << LookupKind::InfoFromType << "Info From Type Setup" << "Info From List Setup"
                                   << "InfoForm" << "&Info From Type" << "" << ""
                                   << "Description:\n  Info From type is Business  \nCard Info From .\n"
                                      "  Show Order is ListBox Item's \nOrder.";
        QTest::newRow("action types")
            << LookupKind::ActionType << "Action Type List Setup" << "Action Type List Setup" << "Action Type"
            << "&Action Type" << "Add a New Record" << "Close the Window"
            << "Descriptiont:\n  Action Type is  Reminder \n  Action Type and Contact \n History Action Type\n\n"
               "  Show Order is ListBox Item's \nOrder.";
    }
    void looks()
    {
        QFETCH(LookupKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, header);
        QFETCH(QString, column);
        QFETCH(QString, label);
        QFETCH(QString, newHint);
        QFETCH(QString, closeHint);
        QFETCH(QString, note);
        TFrm_LookupList& w = open(kind);
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.Lbl_Header->text(), header);
        const QAbstractItemModel* m = w.EH_Title->model();
        // The key stays in the model as column 2 and is only hidden from view, so column numbers
        // elsewhere in the tests count it.
        QVERIFY(w.EH_Title->isColumnHidden(2));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ids"));
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Show Order"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), column);
        QCOMPARE(w.Lbl_Title->text(), label);
        // The buddy is what makes the label's Alt key move the focus into the box.
        QCOMPARE(w.Lbl_Title->buddy(), w.Edt_Title);
        QCOMPARE(w.label_Order->text(), QStringLiteral("S&how Order"));
        QCOMPARE(w.label_Order->buddy(), w.Edt_Order);
        QCOMPARE(w.Btn_Add->toolTip(), newHint);
        QCOMPARE(w.Btn_Close->toolTip(), closeHint);
        QCOMPARE(w.Memo1->toPlainText(), note);
        QVERIFY(w.Memo1->isReadOnly());
        // The letter after each ampersand is the Alt key of the button. keyboardOnly() depends on
        // Alt+N for New.
        const QStringList texts{w.Btn_Add->text(), w.Btn_Edit->text(), w.Btn_Del->text(),
                                w.Btn_Save->text(), w.Btn_Cancel->text(), w.Btn_Close->text()};
        QCOMPARE(texts, (QStringList{"&New", "&Edit", "&Del", "&Save", "&Cancel", "C&lose"}));
        // Every entry, in show order; browse mode; the counter on the first row.
        QCOMPARE(m->rowCount(), seededMax(kind));
        // First row 1, last row the highest order: with the row count above, this shows that the
        // seeded list is loaded whole and starts at its lowest order.
        QCOMPARE(m->index(0, 0).data().toInt(), 1);
        QCOMPARE(m->index(m->rowCount() - 1, 0).data().toInt(), seededMax(kind));
        verifyMode(w, false);
        QCOMPARE(w.counterText(), QStringLiteral("Records: 1/%1").arg(seededMax(kind)));
    }

    // New proposes the next order; the entry is stored on Save with what was typed, and the
    // window goes back to browse mode on the new row.
    void addEntry_data() { addKindRows(); }
    void addEntry()
    {
        QFETCH(LookupKind, kind);
        const LookupList& list = lookupList(kind);
        // Taken before the window opens, so every later comparison is against the untouched table.
        const QStringList before = stored(list);
        TFrm_LookupList& w = open(kind);
        const int count = seededMax(kind);
        w.Btn_Add->click();
        verifyMode(w, true);
        // For positions the seeded maximum is 14, so 15 is proposed.
        QCOMPARE(w.Edt_Order->text(), QString::number(count + 1));
        QCOMPARE(w.focusWidget(), w.Edt_Title);
        // The unsaved row already counts, both as the position and in the total: 15/15 for
        // positions. The single argument fills both places.
        QCOMPARE(w.counterText(), QStringLiteral("Records: %1/%1").arg(count + 1));
        // The name mixes letters beyond ASCII, an ampersand and something like a tag, so any
        // change on the way to the table or the grid would show.
        typeInto(w.Edt_Title, QStringLiteral("Névé & <b>"));
        QCOMPARE(stored(list), before); // nothing is stored before Save
        w.Btn_Save->click();
        verifyMode(w, false);
        QCOMPARE(stored(list), before + QStringList{QStringLiteral("Névé & <b>:%1").arg(count + 1)});
        QCOMPARE(w.counterText(), QStringLiteral("Records: %1/%1").arg(count + 1));
        // The new entry has the highest order, so it must stand last in the grid.
        QCOMPARE(gridNames(w).last(), QStringLiteral("Névé & <b>"));
        // The next new entry counts the one just stored.
        w.Btn_Add->click();
        // For positions this is 16. It would be 15 again if the window did not count the entry it
        // had just saved.
        QCOMPARE(w.Edt_Order->text(), QString::number(count + 2));
        w.Btn_Cancel->click();
    }

    void proposedOrder_data()
    {
        // The same rule as in nextShowOrder(), now seen through the window: the proposal must
        // reach the order box as text.
        QTest::addColumn<QVariantList>("orders");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QVariantList{} << "1";
        QTest::newRow("after 1, 2, 7") << QVariantList{1, 2, 7} << "8";
        QTest::newRow("equal orders") << QVariantList{2, 2} << "3";
    }
    void proposedOrder()
    {
        QFETCH(QVariantList, orders);
        QFETCH(QString, proposed);
        const LookupList& list = lookupList(LookupKind::InfoFromType);
        QList<QPair<QString, QVariant>> rows;
        for (const QVariant& o : orders)
            rows.append({QStringLiteral("entry %1").arg(rows.size()), o});
        fillTable(list, rows);
        TFrm_LookupList& w = open(LookupKind::InfoFromType);
        // An empty list counts from 0/0. With the orders 1, 2, 7 the counter shows row 1 of 3, so
        // it gives positions and not show orders.
        QCOMPARE(w.counterText(), orders.isEmpty() ? QStringLiteral("Records: 0/0")
                                                   : QStringLiteral("Records: 1/%1").arg(orders.size()));
        w.Btn_Add->click();
        QCOMPARE(w.Edt_Order->text(), proposed);
        // The user may give another order; it is stored as a number.
        typeInto(w.Edt_Title, QStringLiteral("First"));
        // The spaces are typed on purpose: they must be dropped and 0 stored, which also shows
        // that 0 is an order and not the same as none.
        typeInto(w.Edt_Order, QStringLiteral(" 0 "));
        w.Btn_Save->click();
        QVERIFY(!w.isEditing());
        // SQLite can keep text in a column meant for numbers, and stored() would print both as 0.
        // Only typeof tells them apart.
        QCOMPARE(db().scalar("select typeof(Code_order) from InfoFromType where InfoFrom_Name='First'").toString(),
                 QStringLiteral("integer"));
        // Although 0 is the lowest order here, the entry is last because stored() sorts by key.
        QCOMPARE(stored(list).last(), QStringLiteral("First:0"));
    }

    // Equal orders are allowed; both entries are listed, between their neighbours, in the window
    // and in the drop-down lists that use the table.
    void equalOrders()
    {
        const LookupList& list = lookupList(LookupKind::TitleType);
        // C goes in first and must still be shown last, so the order of insertion can't pass for
        // the show order.
        fillTable(list, {{"C", 3}, {"A", 1}, {"B1", 2}, {"B2", 2}});
        TFrm_LookupList& w = open(LookupKind::TitleType);
        const QStringList shown = gridNames(w);
        // This check has to come before the slice below, which needs at least two names to be a
        // valid range.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.first(), QStringLiteral("A"));
        QCOMPARE(shown.last(), QStringLiteral("C"));
        // Nothing fixes which of two equal orders comes first, so the names between A and C are
        // compared as a set.
        QCOMPARE(QSet<QString>(shown.begin() + 1, shown.end() - 1), (QSet<QString>{"B1", "B2"}));
    }

    // The counter follows every move and every typed change.
    void counter()
    {
        const LookupList& list = lookupList(LookupKind::ActionType);
        fillTable(list, {{"one", 1}, {"two", 2}, {"three", 3}});
        TFrm_LookupList& w = open(LookupKind::ActionType);
        QCOMPARE(w.counterText(), QStringLiteral("Records: 1/3"));
        // The navigator and a click in the grid move the same current entry, so after each move
        // the counter, the boxes and the grid are checked against each other.
        w.Nav_Next->click();
        QCOMPARE(w.counterText(), QStringLiteral("Records: 2/3"));
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("two"));
        QCOMPARE(w.EH_Title->currentIndex().row(), 1);
        w.EH_Title->setCurrentIndex(w.EH_Title->model()->index(2, 1));
        QCOMPARE(w.counterText(), QStringLiteral("Records: 3/3"));
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("three"));
        // Steps back to row 2, so that Cancel has a position to return to that is neither the
        // first nor the last row.
        w.Nav_Prior->click();
        w.Btn_Add->click();
        QCOMPARE(w.counterText(), QStringLiteral("Records: 4/4"));
        // Blanks the panel so that the text left by New can't satisfy the next check. The counter
        // has to be written again by the typing.
        w.Pnl_State->setText(QString());
        QTest::keyClicks(w.Edt_Title, QStringLiteral("x"));
        QCOMPARE(w.counterText(), QStringLiteral("Records: 4/4"));
        w.Btn_Cancel->click();
        // Cancel drops the fourth row and goes back to the entry that was current before New.
        QCOMPARE(w.counterText(), QStringLiteral("Records: 2/3"));
        QCOMPARE(stored(list), (QStringList{"one:1", "two:2", "three:3"}));
    }

    // Edit changes the current entry in place; Cancel puts back what was stored.
    void editAndCancel()
    {
        const LookupList& list = lookupList(LookupKind::ImpLevel);
        fillTable(list, {{"High", 1}, {"Low", 2}});
        // The card holds the name itself and no key of the entry, which the last check of this
        // test relies on.
        db().exec("insert into BusinessCard (Card_ID, ImportanceLevel) values (1, 'Low')");
        TFrm_LookupList& w = open(LookupKind::ImpLevel);
        w.Nav_Next->click();
        w.Btn_Edit->click();
        verifyMode(w, true);
        QCOMPARE(w.focusWidget(), w.Edt_Title);
        typeInto(w.Edt_Title, QStringLiteral("Lowest"));
        typeInto(w.Edt_Order, QStringLiteral("9"));
        w.Btn_Cancel->click();
        verifyMode(w, false);
        // The box must show the stored name again, not the text typed before Cancel.
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("Low"));
        QCOMPARE(stored(list), (QStringList{"High:1", "Low:2"}));

        w.Btn_Edit->click();
        typeInto(w.Edt_Title, QStringLiteral("Lowest"));
        typeInto(w.Edt_Order, QString()); // no order at all is allowed
        w.Btn_Save->click();
        QCOMPARE(stored(list), (QStringList{"High:1", "Lowest:null"}));
        // The entry is still the current one on row 2 after losing its order.
        QCOMPARE(w.counterText(), QStringLiteral("Records: 2/2"));
        // Cards copied the name; renaming the entry leaves them as they were.
        QCOMPARE(db().scalar("select ImportanceLevel from BusinessCard").toString(), QStringLiteral("Low"));
    }

    // Delete asks the list's own question; Cancel keeps the entry; OK removes only the entry,
    // never the cards, notes and reminders that carry its name.
    void deleteEntry_data()
    {
        QTest::addColumn<LookupKind>("kind");
        QTest::addColumn<QString>("question");
        // Counts the copies before and after the deletion. The column differs by kind, because
        // each list is copied to its own place.
        QTest::addColumn<QString>("check"); // a query that finds the name where it was copied
        QTest::newRow("positions") << LookupKind::TitleType << "Do you Confirm to Delete Current Item?"
                                   << "select count(*) from BusinessCard where TitleID='Gone'";
        // This list words its question differently from the other three, so the text can't be
        // shared between the rows.
        QTest::newRow("importance levels") << LookupKind::ImpLevel << "Do you Confirm to Delete the Item?"
                                           << "select count(*) from BusinessCard where ImportanceLevel='Gone'";
        QTest::newRow("info from") << LookupKind::InfoFromType << "Do you Confirm to Delete Current Item?"
                                   << "select count(*) from BusinessCard where InfoFrom='Gone'";
        // Action types are copied into two tables, so the counts are added: one contact action and
        // one reminder give 2.
        QTest::newRow("action types")
            << LookupKind::ActionType << "Do you Confirm to Delete Current Item?"
            << "select (select count(*) from ActiveList where ActiveType='Gone')"
               " + (select count(*) from AlertList where Alerttype='Gone')";
    }
    void deleteEntry()
    {
        QFETCH(LookupKind, kind);
        QFETCH(QString, question);
        QFETCH(QString, check);
        const LookupList& list = lookupList(kind);
        fillTable(list, {{"Kept", 1}, {"Gone", 2}, {"Last", 3}});
        db().exec("insert into BusinessCard (Card_ID, TitleID, ImportanceLevel, InfoFrom) values (1, 'Gone', 'Gone', 'Gone')");
        // Has to be read before the next insert, which would replace it with the key of another
        // table.
        const qint64 card = db().lastInsertId();
        db().exec("insert into ActiveList (CustId, ActiveType) values (@c, 'Gone')", {{"c", card}});
        db().exec("insert into AlertList (Alerttype) values ('Gone')");
        const int copies = db().scalar(check).toInt();
        // Without this, a query that finds nothing would compare 0 with 0 at the end and prove
        // nothing.
        QVERIFY(copies > 0);

        TFrm_LookupList& w = open(kind);
        w.Nav_Next->click();
        // The question is asked and answered inside click(), so the reply must already be waiting
        // in the queue.
        prompts().answers.enqueue(MsgCancel);
        w.Btn_Del->click();
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.last().text, question);
        QCOMPARE(prompts().shown.last().caption, QStringLiteral("Information"));
        QCOMPARE(prompts().shown.last().kind, MsgKind::OkCancel);
        QCOMPARE(stored(list), (QStringList{"Kept:1", "Gone:2", "Last:3"}));

        prompts().answers.enqueue(MsgOk);
        w.Btn_Del->click();
        QCOMPARE(stored(list), (QStringList{"Kept:1", "Last:3"}));
        QCOMPARE(gridNames(w), (QStringList{"Kept", "Last"}));
        // With the middle entry gone, the current entry is the one that followed it: Last, now row
        // 2 of 2.
        QCOMPARE(w.counterText(), QStringLiteral("Records: 2/2"));
        QCOMPARE(db().scalar(check).toInt(), copies);
    }

    // On an empty list Edit and Delete do nothing: no edit mode, no question.
    void emptyList()
    {
        // An empty row list makes fillTable() only delete.
        fillTable(lookupList(LookupKind::TitleType), {});
        TFrm_LookupList& w = open(LookupKind::TitleType);
        QCOMPARE(w.counterText(), QStringLiteral("Records: 0/0"));
        w.Btn_Edit->click();
        verifyMode(w, false);
        w.Btn_Del->click();
        // No answer was queued, since Delete must not get as far as asking.
        QVERIFY(prompts().shown.isEmpty());
    }

    // A show order that is not a whole number is refused with a message; the window stays in
    // edit mode with the entry unsaved, and the entry is stored once the order is mended.
    void refusedOrder()
    {
        const LookupList& list = lookupList(LookupKind::TitleType);
        const QStringList before = stored(list);
        TFrm_LookupList& w = open(LookupKind::TitleType);
        w.Btn_Add->click();
        typeInto(w.Edt_Title, QStringLiteral("Buyer"));
        typeInto(w.Edt_Order, QStringLiteral("abc"));
        w.Btn_Save->click();
        QCOMPARE(prompts().shown.size(), 1);
        // The message has to quote what was typed, so the user can see which text was refused.
        QVERIFY(prompts().lastText().contains(QStringLiteral("\"abc\"")));
        QVERIFY(prompts().lastText().contains(QStringLiteral("whole number")));
        QCOMPARE(prompts().shown.last().kind, MsgKind::Error);
        verifyMode(w, true);
        // The focus goes to the box that needs mending, while the name typed before stays in
        // place.
        QCOMPARE(w.focusWidget(), w.Edt_Order);
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("Buyer"));
        QCOMPARE(stored(list), before);
        // Replaces the refused text as a whole. The entry is still the one begun with New, so the
        // second Save must add exactly one row.
        typeInto(w.Edt_Order, QStringLiteral("40"));
        w.Btn_Save->click();
        verifyMode(w, false);
        QCOMPARE(stored(list), before + QStringList{QStringLiteral("Buyer:40")});
    }

    // A row the database itself refuses: the engine's text, edit mode, nothing stored; once the
    // database accepts it again the same typing is stored.
    void databaseRefuses_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new entry") << true;
        QTest::newRow("edited entry") << false;
    }
    void databaseRefuses()
    {
        QFETCH(bool, adding);
        const LookupList& list = lookupList(LookupKind::ActionType);
        fillTable(list, {{"Meeting", 1}});
        // The triggers abort every insert and update on the table. They must be created after
        // fillTable(), whose own insert they would refuse.
        db().execScript(QStringLiteral(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON ActionType BEGIN SELECT RAISE(ABORT, 'no entries today'); END;"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON ActionType BEGIN SELECT RAISE(ABORT, 'no entries today'); END;"));
        TFrm_LookupList& w = open(LookupKind::ActionType);
        if (adding)
            w.Btn_Add->click();
        else
            w.Btn_Edit->click();
        typeInto(w.Edt_Title, QStringLiteral("Lunch"));
        w.Btn_Save->click();
        // Only part of the message is compared, because the window may put words of its own around
        // the engine's text.
        QVERIFY(prompts().lastText().contains(QStringLiteral("no entries today")));
        verifyMode(w, true);
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("Lunch"));
        QCOMPARE(stored(list), QStringList{"Meeting:1"});

        db().execScript(QStringLiteral("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;"));
        // Nothing is typed again: the second Save works with what the window kept from the refused
        // one.
        w.Btn_Save->click();
        verifyMode(w, false);
        // A new entry takes the proposed order 1 + 1 = 2, while the edited entry keeps its order 1
        // and changes only its name.
        QCOMPARE(stored(list), adding ? (QStringList{"Meeting:1", "Lunch:2"}) : QStringList{"Lunch:1"});
    }

    // Closing with an unsaved entry asks; Cancel keeps the window, Discard drops the entry,
    // Save stores it. Esc never drops it.
    void closingWithUnsavedEntry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("storedAfter");
        // In this question MsgNo stands for discard and MsgYes for save. Only Cancel leaves the
        // window open.
        QTest::newRow("cancel") << int(MsgCancel) << false << QStringList{"Meeting:1"};
        QTest::newRow("discard") << int(MsgNo) << true << QStringList{"Meeting:1"};
        QTest::newRow("save") << int(MsgYes) << true << QStringList{"Meeting:1", "Dinner:2"};
    }
    void closingWithUnsavedEntry()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QStringList, storedAfter);
        const LookupList& list = lookupList(LookupKind::ActionType);
        fillTable(list, {{"Meeting", 1}});
        TFrm_LookupList& w = open(LookupKind::ActionType);
        w.Btn_Add->click();
        typeInto(w.Edt_Title, QStringLiteral("Dinner"));
        // While an entry is being edited, Esc must neither close the window nor ask. The question
        // belongs to close() alone.
        QTest::keyClick(w.Edt_Title, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QVERIFY(prompts().shown.isEmpty());
        prompts().answers.enqueue(answer);
        w.close();
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.last().kind, MsgKind::SaveDiscardCancel);
        // The window is read straight after close(), before the event loop runs again. If anything
        // that waits is put in between, check m_form first, because the window may be gone.
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(stored(list), storedAfter);
    }

    // The whole round by keyboard: Alt+N, type, Tab, type, Enter saves; the grid has the focus
    // again and Esc closes the window.
    void keyboardOnly()
    {
        const LookupList& list = lookupList(LookupKind::TitleType);
        fillTable(list, {{"Chairman", 1}});
        TFrm_LookupList& w = open(LookupKind::TitleType);
        // The keys go to whichever widget the application says has the focus, and there is none
        // until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.EH_Title);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(w.isEditing()); // a mnemonic clicks its button after a short flash
        QCOMPARE(QApplication::focusWidget(), w.Edt_Title);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Clerk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.Edt_Order);
        // The box holds the proposed 2. One Backspace empties it whether the digit is selected or
        // the cursor stands behind it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w.isEditing());
        QCOMPARE(stored(list), (QStringList{"Chairman:1", "Clerk:5"}));
        QCOMPARE(QApplication::focusWidget(), w.EH_Title);
        // After Save the current row is Clerk, so one step up must load Chairman into the boxes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(w.Edt_Title->text(), QStringLiteral("Chairman"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The window is deleted through the event loop and not within the key press, so the test
        // waits until the guarded pointer turns null.
        QTRY_VERIFY(!m_form);
    }

    // What the lists hold is what the drop-down lists offer, in show order.
    void dropDownsFollowTheLists()
    {
        const LookupList& list = lookupList(LookupKind::TitleType);
        // B and C are stored first, so A can only lead the drop-down list through its show order
        // 1.
        fillTable(list, {{"B", 2}, {"C", 3}});
        TFrm_LookupList& w = open(LookupKind::TitleType);
        w.Btn_Add->click();
        typeInto(w.Edt_Title, QStringLiteral("A"));
        typeInto(w.Edt_Order, QStringLiteral("1"));
        w.Btn_Save->click();
        w.close();

        // Created after Save, so its list is filled from the table as it is now.
        TFrm_Find find;
        find.show();
        QStringList offered;
        for (int i = 0; i < find.Edt_Title->count(); ++i)
            offered << find.Edt_Title->itemText(i);
        // The whole list is compared, so an extra item such as a blank first line would fail too.
        QCOMPARE(offered, (QStringList{"A", "B", "C"}));
    }

    // The Option menu opens each window over the main window; opening one closes another
    // that is still open after asking.
    void menuEntries_data()
    {
        // These are object names, which findChild() matches exactly. They have to be written as
        // the main window has them, odd spelling included.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("positions") << "itleType1" << "Position List Setup";
        QTest::newRow("importance levels") << "Importancelevel1" << "Importance Level Setup";
        QTest::newRow("info from") << "ModefyInfoFromType1" << "Info From Type Setup";
        QTest::newRow("action types") << "ModifyActionType1" << "Action Type List Setup";
    }
    void menuEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        TFrm_Main main;
        QAction* action = main.findChild<QAction*>(entry);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        QString shown;
        // The menu entry opens a modal window, and trigger() returns only once it is closed. The
        // timer is therefore set beforehand and fires inside the modal window's own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TFrm_LookupList*>(QApplication::activeModalWidget());
            // If no lookup window is modal, the caption stays empty and the comparison after
            // trigger() fails.
            if (!w)
                return;
            shown = w->windowTitle();
            QCOMPARE(w->parentWidget(), &main);
            QCOMPARE(w->counterText().left(9), QStringLiteral("Records: "));
            // Ends the modal loop, so that trigger() can return to the test.
            w->Btn_Close->click();
        });
        action->trigger();
        QCOMPARE(shown, caption);
        // Shows the contrast to otherWindowsAreOfferedToClose(): with only the main window open
        // there is nothing to ask.
        QVERIFY(prompts().shown.isEmpty()); // no other window was open
    }

    void otherWindowsAreOfferedToClose()
    {
        TFrm_Main main;
        // Has no parent and is not held in m_form, so cleanup() does not know it. It goes away
        // when the main window closes it.
        auto* other = new TFrm_ActionType;
        other->show();
        QPointer<TFrm_ActionType> guard(other);
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            if (auto* w = qobject_cast<TFrm_TitleType*>(QApplication::activeModalWidget())) {
                // Proves that the requested window did open after the question. Without the flag,
                // a menu entry that only closed the other window would pass.
                opened = true;
                w->close();
            }
        });
        // Agrees to closing the other window. It must be queued before trigger(), which asks
        // before it opens the new one.
        prompts().answers.enqueue(MsgOk);
        main.findChild<QAction*>(QStringLiteral("itleType1"))->trigger();
        QVERIFY(opened);
        QCOMPARE(prompts().shown.size(), 1);
        // The escape is the full-width question mark, which differs from the ASCII one in the
        // comparison.
        QCOMPARE(prompts().shown.first().text, QStringLiteral("Do you Confirm to Close other Existing Windows\uFF1F"));
        // Waits for the event loop to delete the other window: closing must remove it, not just
        // hide it.
        QTRY_VERIFY(!guard);
    }
};

// Provides main() with the QApplication that the widgets need. The include below brings in the
// meta-object code, which is required here because a class with Q_OBJECT is defined in a source
// file.
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
