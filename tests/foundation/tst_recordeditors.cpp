// What the three list editors share through their common frame, one table over the contact
// note editor, the reminder editor and a lookup list editor: the record counter in every mode
// (a row being added counts as the last of the list), the question that closing with unsaved
// typing asks in the adding and the editing mode, and a save the database refuses.

#include "admin/ui/FrmLookupList.h"
#include "foundation/PubUnit.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/FrmAlertManage.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

enum class Editor { Notes, Reminders, Lookup };

// Where each editor keeps its rows, the field the test types into and how its counter reads.
struct EditorShape {
    const char* table;
    const char* textColumn;
    const char* textField; // the edit box bound to textColumn
    const char* newButton;
    const char* counter;   // the label that shows the counter
    QString (*counterText)(int position, int count);
};

QString notesCounter(int position, int count) { return QStringLiteral("Records:  %1 / %2").arg(position).arg(count); }
QString lookupCounter(int position, int count) { return QStringLiteral("Records: %1/%2").arg(position).arg(count); }

EditorShape shapeOf(Editor e)
{
    switch (e) {
    case Editor::Notes:
        return {"ActiveList", "ActiveMemo", "Edt_Memo", "Btn_New", "StatusBar1_Panel1", notesCounter};
    case Editor::Reminders:
        return {"AlertList", "AlertMemo", "Edt_Content", "Btn_New", "StatusBar1_Panel1", notesCounter};
    case Editor::Lookup:
        return {"ActionType", "Action_Name", "Edt_Title", "Btn_Add", "Pnl_State", lookupCounter};
    }
    return {};
}

const char* windowName(Editor e)
{
    return e == Editor::Notes ? "contact notes" : e == Editor::Reminders ? "reminders" : "action types";
}

} // namespace

Q_DECLARE_METATYPE(Editor)

class TestRecordEditors : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    QPointer<TFrm_Base> m_window;

    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // The table holds exactly these rows, in this order, before the window opens.
    void fill(Editor e, const QStringList& texts)
    {
        const EditorShape s = shapeOf(e);
        db().exec(QStringLiteral("delete from %1").arg(QLatin1String(s.table)));
        int order = 0;
        for (const QString& text : texts) {
            switch (e) {
            case Editor::Notes:
                db().exec("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo) "
                          "values (1, '2024-01-02 10:00:00', 'Visit', @t)",
                          {{"t", text}});
                break;
            case Editor::Reminders:
                db().exec("insert into AlertList (AlertDate, AlertMemo) values ('2030-01-02 10:00:00', @t)",
                          {{"t", text}});
                break;
            case Editor::Lookup:
                db().exec("insert into ActionType (Action_Name, Code_order) values (@t, @o)",
                          {{"t", text}, {"o", ++order}});
                break;
            }
        }
    }
    QStringList stored(Editor e)
    {
        const EditorShape s = shapeOf(e);
        DataSet ds(db());
        ds.setSql(QStringLiteral("select %1 from %2 order by rowid").arg(QLatin1String(s.textColumn), QLatin1String(s.table)));
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.textAt(r, 0);
        return out;
    }
    TFrm_Base& open(Editor e)
    {
        switch (e) {
        case Editor::Notes: {
            auto* w = new TFrm_ActiveList;
            w->PubCustID = 1;
            m_window = w;
            break;
        }
        case Editor::Reminders:
            m_window = new TFrm_AlertManage;
            break;
        case Editor::Lookup:
            m_window = new TFrm_ActionType;
            break;
        }
        m_window->show();
        return *m_window;
    }
    static QPushButton* button(TFrm_Base& w, const char* name)
    {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    static QString counter(TFrm_Base& w, Editor e)
    {
        auto* label = w.findChild<QLabel*>(QString::fromLatin1(shapeOf(e).counter));
        return label ? label->text() : QStringLiteral("no counter");
    }
    // Replaces what the bound text field holds, as typing does.
    static void typeText(TFrm_Base& w, Editor e, const QString& text)
    {
        QWidget* field = w.findChild<QWidget*>(QString::fromLatin1(shapeOf(e).textField));
        QVERIFY(field);
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        QTest::keyClicks(field, text);
    }
    static bool changing(TFrm_Base& w) { return button(w, "Btn_Save")->isEnabled(); }

private Q_SLOTS:
    void init() { m_app.emplace(); }
    void cleanup()
    {
        delete m_window.data();
        m_app.reset();
    }

    // The counter reads the current row's position and the number of rows; a row being added
    // is shown after the stored ones and counts as one of them, so the position never passes
    // the count.
    void counterInEachMode_data()
    {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        const struct {
            const char* name;
            int rows;
            const char* step;
            int position;
            int count;
        } cases[] = {
            {"viewing", 2, "view", 1, 2},
            {"viewing an empty list", 0, "view", 0, 0},
            {"adding", 2, "new", 3, 3},
            {"adding to an empty list", 0, "new", 1, 1},
            {"adding, typed", 2, "new type", 3, 3},
            {"editing", 2, "edit", 1, 2},
            {"adding cancelled", 2, "new cancel", 1, 2},
            {"added row saved", 2, "new save", 3, 3},
        };
        for (const auto& c : cases)
            for (Editor e : {Editor::Notes, Editor::Reminders, Editor::Lookup}) {
                QTest::addRow("%s, %s", windowName(e), c.name) << e << c.rows << QString::fromLatin1(c.step) << c.position << c.count;
            }
    }
    void counterInEachMode()
    {
        QFETCH(Editor, editor);
        QFETCH(int, rows);
        QFETCH(QString, step);
        QFETCH(int, position);
        QFETCH(int, count);
        QStringList texts;
        for (int i = 1; i <= rows; ++i)
            texts << QStringLiteral("row %1").arg(i);
        fill(editor, texts);
        TFrm_Base& w = open(editor);
        const QStringList steps = step.split(u' ');
        if (steps.contains("new"))
            button(w, shapeOf(editor).newButton)->click();
        if (steps.contains("edit"))
            button(w, "Btn_Edit")->click();
        if (steps.contains("type") || steps.contains("save"))
            typeText(w, editor, QStringLiteral("typed"));
        if (steps.contains("cancel"))
            button(w, "Btn_Cancel")->click();
        if (steps.contains("save"))
            button(w, "Btn_Save")->click();
        QCOMPARE(counter(w, editor), shapeOf(editor).counterText(position, count));
        QVERIFY(prompts().shown.isEmpty());
    }

    // Closing with unsaved typing asks once; Save stores it and closes, Discard drops it and
    // closes, Cancel keeps the window with the typing in the same mode.
    void closingWithTypingAsks_data()
    {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("answer");
        const struct {
            const char* name;
            bool adding;
            int answer;
        } cases[] = {
            {"adding, Save", true, MsgYes},   {"adding, Discard", true, MsgNo},   {"adding, Cancel", true, MsgCancel},
            {"editing, Save", false, MsgYes}, {"editing, Discard", false, MsgNo}, {"editing, Cancel", false, MsgCancel},
        };
        for (const auto& c : cases)
            for (Editor e : {Editor::Notes, Editor::Reminders, Editor::Lookup}) {
                QTest::addRow("%s, %s", windowName(e), c.name) << e << c.adding << c.answer;
            }
    }
    void closingWithTypingAsks()
    {
        QFETCH(Editor, editor);
        QFETCH(bool, adding);
        QFETCH(int, answer);
        fill(editor, {"one", "two"});
        TFrm_Base& w = open(editor);
        button(w, adding ? shapeOf(editor).newButton : "Btn_Edit")->click();
        typeText(w, editor, QStringLiteral("typed"));
        prompts().answers.enqueue(answer);
        const bool closes = answer != MsgCancel;
        QCOMPARE(w.close(), closes);
        QCOMPARE(prompts().shown.size(), 1);
        QCOMPARE(prompts().shown.first().kind, MsgKind::SaveDiscardCancel);
        QStringList expected{"one", "two"};
        if (answer == MsgYes) {
            if (adding)
                expected << "typed";
            else
                expected[0] = "typed";
        }
        QCOMPARE(stored(editor), expected);
        if (!closes) {
            QVERIFY(w.isVisible());
            QVERIFY(changing(w));
            auto* field = w.findChild<QWidget*>(QString::fromLatin1(shapeOf(editor).textField));
            const QString shown = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->text()
                                                                  : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
            QCOMPARE(shown, QStringLiteral("typed"));
        }
    }

    // A save the database refuses leaves nothing stored and the window in the mode it was in,
    // with the typing, and says why; Cancel then goes back to what is stored.
    void aRefusedSaveKeepsTheTyping_data()
    {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<bool>("adding");
        for (bool adding : {true, false})
            for (Editor e : {Editor::Notes, Editor::Reminders, Editor::Lookup}) {
                QTest::addRow("%s, %s", windowName(e), adding ? "adding" : "editing") << e << adding;
            }
    }
    void aRefusedSaveKeepsTheTyping()
    {
        QFETCH(Editor, editor);
        QFETCH(bool, adding);
        fill(editor, {"one", "two"});
        const QString table = QString::fromLatin1(shapeOf(editor).table);
        for (const char* when : {"insert", "update"})
            db().exec(QStringLiteral("create trigger refuse_%1 before %1 on %2 begin select raise(abort, 'refused'); end")
                          .arg(QLatin1String(when), table));
        TFrm_Base& w = open(editor);
        button(w, adding ? shapeOf(editor).newButton : "Btn_Edit")->click();
        typeText(w, editor, QStringLiteral("typed"));
        const QString before = counter(w, editor);
        button(w, "Btn_Save")->click();
        QCOMPARE(prompts().shown.size(), 1);
        QVERIFY2(prompts().lastText().contains(QStringLiteral("refused")), qPrintable(prompts().lastText()));
        QVERIFY(changing(w));
        QCOMPARE(counter(w, editor), before);
        QCOMPARE(stored(editor), (QStringList{"one", "two"}));
        button(w, "Btn_Cancel")->click();
        QVERIFY(!changing(w));
        QCOMPARE(counter(w, editor), shapeOf(editor).counterText(1, 2));
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestRecordEditors)
#include "tst_recordeditors.moc"
