// The password windows: the login and its messages, the password change window, the login step
// of the start-up (giving up ends the program before the main window is ever shown), and the
// main window's entries that open the password change window and start the backup program.

#include "app/VlmMain.h"
#include "foundation/DMVLMA.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/FrmSetPassword.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include "TestPaths.h"

using namespace vlm;

namespace {

// Clears the field first, since keyClicks inserts at the cursor. The text arrives as key events,
// as real typing does, so the field must be enabled; empty text just leaves it empty.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Runs action on the login window as soon as it is shown (it runs its own event loop).
void onLogin(const std::function<void(TFrm_Login*)>& action)
{
    // The timer has to be set up before the login is opened, because the call that opens it does
    // not return until the login is over. The ticks are then delivered by the event loop that the
    // login runs.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A window object may exist before it is on screen, so visibility is checked as well
            // as the type; otherwise keys could be sent to a login that is not ready.
            if (auto* login = qobject_cast<TFrm_Login*>(w); login && login->isVisible()) {
                // Stopped before the action runs, because the action may run the event loop
                // itself, as the reminder test does with qWait, and another tick would then start
                // it a second time.
                poll->stop();
                poll->deleteLater();
                action(login);
                return;
            }
        }
    });
    poll->start(10);
}

// A program folder whose deploy.ini holds the database key and whose database has the password
// "alpha" set; more can be done to the database before the program opens it. False when the
// deploy.ini cannot be written.
bool makeProgramFolder(const QTemporaryDir& folder, const std::function<void(Database&)>& more = {})
{
    QFile ini(folder.filePath("deploy.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // The key written here must be the one given to makeDatabase and open below, or the started
    // program could not open its database.
    ini.write("[Deployment]\nDatabasePassword=test-key\n");
    // Closing writes the buffered text to the file before the program reads it.
    ini.close();
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(folder.filePath("VLMDB.vlm"), "test-key", res + "schema.sql", res + "seed.sql");
    Database db;
    db.open(folder.filePath("VLMDB.vlm"), "test-key");
    setProgramPassword(db, "alpha");
    // Runs after the password is set and while the database is open, so a test can change tables
    // or add rows on the finished database.
    if (more)
        more(db);
    return true;
}

// Records whether the main window was ever shown, and ends the program once it was.
class ShowWatch : public QObject {
public:
    bool mainWindowShown = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // As a filter on the application this sees the events of all objects in the thread, hence
        // the check of the object name. The flag limits the exit to the first time the window is
        // shown.
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("Frm_Main") && !mainWindowShown) {
            mainWindowShown = true;
            // Delayed until the event loop is back in control: at this moment the window is still
            // being shown, and exit() has no effect on an event loop that has not started yet.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        // Returning false passes the event on, so watching does not change what the window does.
        return false;
    }
};

} // namespace

// Each data row gets an application fixture of its own, with scripted services that record
// messages instead of showing them. The start-up tests drop the fixture early, so after that they
// must not call db() or prompts() and use their local services instead.
class TestPasswordWindows : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    Database& db() { return m_app->db(); }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }
    QString stored() { return db().scalar("select User_Pass from [User] where UserId = 'ADMIN'").toString(); }

private Q_SLOTS:
    void init() { m_app.emplace(); }
    void cleanup() { m_app.reset(); }

    void loginWindowLooks()
    {
        TFrm_Login w;
        QCOMPARE(w.windowTitle(), QString("Login"));
        QCOMPARE(w.Btn_Login->text(), QString("Login"));
        QCOMPARE(w.Btn_Cancel->text(), QString("&Cancel"));
        QCOMPARE(w.Lbl_Version->text(), QString("Version 2.5.0"));
        QCOMPARE(w.Edt_Password->echoMode(), QLineEdit::Password);
        // The frame offers no close button, but a close can still arrive in other ways;
        // startUpAsksFirst covers that case.
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    void login_data()
    {
        QTest::addColumn<QString>("storedValue"); // "hash:<password>" or the plain value
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("nothing typed") << "hash:alpha" << "" << "Please input the Password." << false;
        QTest::newRow("wrong password") << "hash:alpha" << "beta" << "The password is Incorrect." << false;
        QTest::newRow("letter case differs") << "hash:alpha" << "ALPHA" << "The password is Incorrect." << false;
        QTest::newRow("right password") << "hash:alpha" << "alpha" << "" << true;
        QTest::newRow("plain value of an earlier installation") << "alpha" << "alpha" << "" << true;
    }
    void login()
    {
        QFETCH(QString, storedValue);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, succeeded);
        // mid(5) drops the prefix, so "hash:alpha" becomes the stored form of "alpha". The result
        // is kept in value, because hashing again would give another salt and the later comparison
        // with the stored text would fail.
        const QString value = storedValue.startsWith("hash:") ? passwordStoredForm(storedValue.mid(5)) : storedValue;
        db().exec("insert into [User] (UserId, User_Pass) values ('ADMIN', @p)", {{"p", value}});
        TFrm_Login w;
        // show() does not block as exec() would, so the test can type and look at the window step
        // by step.
        w.show();
        typeInto(w.Edt_Password, typed);
        QTest::keyClick(w.Edt_Password, Qt::Key_Return); // Enter in the field clicks Login, once
        // The list is compared as a whole, so a login triggered twice by one Enter would show up
        // as a second message.
        QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(w.loginSucceeded(), succeeded);
        QCOMPARE(w.isVisible(), !succeeded);
        // A dialog's result is Rejected until something else is set, so for a failed attempt this
        // shows that it was not accepted, while isVisible() shows that it is still open.
        QCOMPARE(w.result(), succeeded ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (succeeded) {
            // The typed password must not stay behind in the hidden window.
            QVERIFY(w.Edt_Password->text().isEmpty());
            QVERIFY2(isPasswordHash(stored()), "a plain value is replaced by its hash");
            QVERIFY(passwordMatches(typed, stored()));
        } else {
            // A failed attempt leaves the stored value untouched, and the cursor returns to the
            // field for the next try.
            QCOMPARE(stored(), value);
            QCOMPARE(w.focusWidget(), w.Edt_Password);
            // Another attempt is allowed.
            typeInto(w.Edt_Password, "alpha");
            w.Btn_Login->click();
            QVERIFY(w.loginSucceeded());
        }
    }

    void setPasswordWindowLooks()
    {
        TFrm_SetPassword w;
        // Captions are compared character by character: the title has two spaces before
        // "Password", the heading has spaces around the slash.
        QCOMPARE(w.windowTitle(), QString("Set/Unset  Password"));
        QCOMPARE(w.Lbl_Heading->text(), QString("Set / Unset Password"));
        QCOMPARE(w.Chk_ShowPassword->text(), QString("Show Password"));
        QCOMPARE(w.Chk_BlankPassword->text(), QString("Blank Password"));
        QVERIFY(w.Chk_BlankPassword->font().underline());
        QCOMPARE(w.Btn_Ok->text(), QString("&Ok"));
        QCOMPARE(w.Btn_Cancel->text(), QString("&Cancel"));
        QCOMPARE(w.Edt_Password1->echoMode(), QLineEdit::Password);
        QCOMPARE(w.Edt_Password2->echoMode(), QLineEdit::Password);
    }

    void setPassword_data()
    {
        QTest::addColumn<bool>("rowBefore");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("result"); // the password afterwards; "<old>" for unchanged
        QTest::newRow("new password") << true << false << "gamma" << "gamma" << "Password was changed!" << "gamma";
        // The two texts differ on purpose: with the box ticked they must be ignored, so there is
        // no complaint about the retyped password and the result is blank.
        QTest::newRow("blank with text in the fields")
            << true << true << "gamma" << "delta" << "Password was changed!" << "";
        // Two equal empty fields count as a valid choice and remove the password, just as the
        // check box does.
        QTest::newRow("both fields empty") << true << false << "" << "" << "Password was changed!" << "";
        QTest::newRow("retype differs in letter case")
            << true << false << "Gamma" << "gamma" << "The confirmed password is incorrect." << "<old>";
        QTest::newRow("retype empty") << true << false << "gamma" << "" << "The confirmed password is incorrect."
                                      << "<old>";
        QTest::newRow("no ADMIN row") << false << false << "gamma" << "gamma" << "Password was changed!" << "gamma";
    }
    void setPassword()
    {
        QFETCH(bool, rowBefore);
        QFETCH(bool, blank);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, result);
        if (rowBefore)
            db().exec("insert into [User] (UserId, User_Name, Right_Type, User_Pass) values "
                      "('ADMIN', 'ADMIN', '1', 'old')");
        TFrm_SetPassword w;
        w.show();
        w.Chk_BlankPassword->setChecked(blank);
        // Ticking the box locks both fields, unticking frees them.
        QCOMPARE(w.Edt_Password1->isEnabled(), !blank);
        QCOMPARE(w.Edt_Password2->isEnabled(), !blank);
        // A disabled field takes no key events, so for the blank case the text is set directly.
        if (!blank) {
            typeInto(w.Edt_Password1, first);
            typeInto(w.Edt_Password2, second);
        } else {
            w.Edt_Password1->setText(first);
            w.Edt_Password2->setText(second);
        }
        w.Btn_Ok->click();
        QCOMPARE(prompts().texts(), QStringList{message});
        // Success and failure use the same caption, so only the text tells them apart.
        QCOMPARE(prompts().shown.first().caption, QString("Information"));
        // The marker for an unchanged password also means that the window stays open for another
        // try.
        const bool stays = result == "<old>";
        QCOMPARE(w.isVisible(), stays);
        // Holds for the row without an ADMIN entry too: setting the password makes the entry, and
        // in the other cases none is added.
        QCOMPARE(db().scalar("select count(*) from [User]").toInt(), 1);
        if (stays) {
            QCOMPARE(stored(), QString("old"));
            // The cursor goes to the second field, as it is the retyped text that was found wrong.
            QCOMPARE(w.focusWidget(), w.Edt_Password2);
            return;
        }
        // An empty result means that the password was removed. The check of the password itself is
        // left out then, since an empty entry matches nothing.
        QCOMPARE(programPasswordIsSet(db()), !result.isEmpty());
        if (!result.isEmpty())
            QVERIFY(checkProgramPassword(db(), result));
        // The row inserted above has '1' and must keep it; a row made by the window gets '99999',
        // with the user name filled in as well.
        QCOMPARE(db().scalar("select Right_Type from [User]").toString(), QString(rowBefore ? "1" : "99999"));
        QCOMPARE(db().scalar("select User_Name from [User]").toString(), QString("ADMIN"));
        // Nothing typed stays in the hidden window.
        QVERIFY(w.Edt_Password1->text().isEmpty());
        QVERIFY(w.Edt_Password2->text().isEmpty());
    }

    void checkBoxesShowAndKeepTheirState()
    {
        // One window object is used throughout, since the test is about what survives hiding and
        // showing it again.
        TFrm_SetPassword w;
        w.show();
        typeInto(w.Edt_Password1, "secret");
        w.Chk_ShowPassword->click();
        QCOMPARE(w.Edt_Password1->echoMode(), QLineEdit::Normal);
        // One box governs both password fields, although text was typed into just the first.
        QCOMPARE(w.Edt_Password2->echoMode(), QLineEdit::Normal);
        w.Chk_BlankPassword->click();
        QVERIFY(!w.Edt_Password1->isEnabled());
        w.Btn_Cancel->click();
        QVERIFY(!w.isVisible());
        // No row was put in at the start, so a single one here would mean that Cancel had saved.
        QCOMPARE(db().scalar("select count(*) from [User]").toInt(), 0); // Cancel changes nothing
        w.show();
        QVERIFY(w.Chk_ShowPassword->isChecked());
        QVERIFY(w.Chk_BlankPassword->isChecked());
        QVERIFY(w.Edt_Password1->text().isEmpty()); // cleared when hidden
        // Both boxes are still ticked from before, so these clicks untick them and must bring back
        // hidden text and enabled fields.
        w.Chk_ShowPassword->click();
        w.Chk_BlankPassword->click();
        QCOMPARE(w.Edt_Password1->echoMode(), QLineEdit::Password);
        QVERIFY(w.Edt_Password1->isEnabled());
        QVERIFY(w.Edt_Password2->isEnabled());
    }

    // The start-up of the main program with a password set, over a program folder of its own.
    void startUpAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("mainShown");
        QTest::addColumn<bool>("damaged"); // a step before the login fails
        QTest::newRow("Cancel") << "cancel" << false << false;
        QTest::newRow("Esc") << "escape" << false << false;
        QTest::newRow("window closed") << "close" << false << false;
        QTest::newRow("wrong, then right password") << "login" << true << false;
        QTest::newRow("a step failed, Cancel") << "cancel" << false << true;
        QTest::newRow("a step failed, right password") << "login" << true << true;
    }
    void startUpAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(bool, mainShown);
        QFETCH(bool, damaged);
        m_app.reset(); // the program makes its own data module
        // The fixture's services went with m_app, so the program gets new ones, whose messages are
        // read at the end.
        test::ScriptedServices services;
        QTemporaryDir folder;
        QVERIFY(makeProgramFolder(folder, [&](Database& db) {
            // The table still exists but has one column, x. Reading the reminders therefore fails
            // with "no such column", which is the text looked for below.
            if (damaged) // the reminder list cannot be read
                db.execScript("drop table AlertList; create table AlertList (x text);");
        }));
        ShowWatch watch;
        // Must be installed before the start, because startMainProgram returns only after the
        // program has ended.
        qApp->installEventFilter(&watch);
        bool mainHiddenDuringLogin = true;
        onLogin([&](TFrm_Login* login) {
            // Looks at all top-level windows at the moment the login is open. The main window may
            // already exist then, but it must not be visible.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "Frm_Main" && w->isVisible())
                    mainHiddenDuringLogin = false;
            if (how == "cancel") {
                login->Btn_Cancel->click();
            } else if (how == "escape") {
                QTest::keyClick(login->Edt_Password, Qt::Key_Escape);
            } else if (how == "close") {
                login->close();
            } else {
                // The first attempt leaves one message and keeps the login open, the second lets
                // the program go on to the main window.
                typeInto(login->Edt_Password, "wrong");
                login->Btn_Login->click();
                typeInto(login->Edt_Password, "alpha");
                login->Btn_Login->click();
            }
        });
        StartOptions o;
        o.appFolder = folder.path();
        o.programPath = folder.filePath("vlm");
        // Runs the whole program up to its end. After a right password it is the watch that ends
        // it, with 0, once the main window is shown; after giving up it ends by itself, also with
        // 0. The status alone cannot tell the two apart, which is why the watch is asked too.
        const int status = startMainProgram(o);
        qApp->removeEventFilter(&watch);
        QCOMPARE(status, 0);
        QVERIFY(mainHiddenDuringLogin);
        QCOMPARE(watch.mainWindowShown, mainShown);
        QStringList texts = services.prompts->texts();
        if (damaged) {
            // The error is shown after the login, as any error of a window.
            QVERIFY2(!texts.isEmpty() && texts.last().contains("no such column"), qPrintable(texts.join(" / ")));
            // With the error taken off the end, the same expectation serves damaged and sound
            // databases. For a damaged one with a wrong and then a right password, the list held
            // the login message and the error, and the login message is left.
            texts.removeLast();
        }
        QCOMPARE(texts, how == "login" ? QStringList{"The password is Incorrect."} : QStringList{});
        QVERIFY(TDM_VLMA::instance() == nullptr); // the database is closed
    }

    // A reminder that falls due while the login window is open pops up after the login, not
    // over it.
    void remindersWaitForTheLogin()
    {
        m_app.reset();
        test::ScriptedServices services;
        QTemporaryDir folder;
        QVERIFY(makeProgramFolder(folder, [](Database& db) {
            db.exec("insert into AlertList (AlertDate, AlertBeforeHour, AlertBeforeMinute, AlertBeforeSecond, "
                    "PlayTimes, AlertMemo, Alerttype) values ('2026-06-15 10:00:20', 0, 0, 0, 1, 'call Ann', "
                    "'Phone Call')");
        }));
        // The clock is held at 10:00:00, 20 seconds before the reminder, so nothing is due when
        // the program starts.
        services.clock->fixedNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0));

        // Counts the reminder pop-ups while the login is open and after it; the run ends at the
        // first one after the login (or after a while without one).
        struct PopUps : QObject {
            bool loginOpen = true;
            int duringLogin = 0;
            int afterLogin = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // Counts a pop-up when it is shown, recognised by its object name, and lets every
                // event pass.
                if (e->type() != QEvent::Show || o->objectName() != QLatin1String("Frm_AlertWindow"))
                    return false;
                auto* w = qobject_cast<QWidget*>(o);
                if (loginOpen) {
                    ++duringLogin;
                    // A pop-up during the login already counts as a failure, so it is closed to
                    // let the test go on. Naming w as the context cancels the call if the window
                    // is deleted first.
                    QTimer::singleShot(0, w, [w] { w->close(); });
                } else if (++afterLogin == 1) {
                    // The pop-up after the login is what the test waits for, so the program can
                    // end; a second one would still be counted but would not call exit again.
                    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
                }
                return false;
            }
        } popUps;
        qApp->installEventFilter(&popUps);
        // Ends the program if no pop-up ever comes, so that the test fails on the count instead of
        // waiting forever.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        onLogin([&](TFrm_Login* login) {
            // The reminder falls due; the watch would have ticked more than once meanwhile.
            services.clock->fixedNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0, 30));
            // qWait runs the event loop, so the program's timers can tick during these 2.5
            // seconds, while the clock stays at 10:00:30, 10 seconds after the reminder fell due.
            QTest::qWait(2500);
            // Cleared before the password is typed, because the pop-up may come as soon as the
            // login is accepted and must then count as after it.
            popUps.loginOpen = false;
            typeInto(login->Edt_Password, "alpha");
            login->Btn_Login->click();
            // Started here and not at the beginning, so that the time spent in the login is not
            // taken from the 8 seconds.
            giveUp.start(8000);
        });
        StartOptions o;
        o.appFolder = folder.path();
        o.programPath = folder.filePath("vlm");
        const int status = startMainProgram(o);
        qApp->removeEventFilter(&popUps);
        QCOMPARE(status, 0);
        QCOMPARE(popUps.duringLogin, 0);
        QCOMPARE(popUps.afterLogin, 1);
    }

    void checkStartDoesNotPassTheLogin()
    {
        QTemporaryDir folder;
        // The real program is run as a process of its own, from a copy that lies beside the
        // deploy.ini and the database made next.
        QVERIFY(QFile::copy(vlm::test::appDir() + "/vlm", folder.filePath("vlm")));
        QVERIFY(makeProgramFolder(folder));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the program run without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Removed so that a value set on the computer running the tests cannot influence the
        // program.
        env.remove("VLM_DATABASE_PASSWORD");
        p.setProcessEnvironment(env);
        p.start(folder.filePath("vlm"), {"--check-start"});
        QVERIFY(p.waitForFinished(60000));
        // The start must end with this code and the reason on the error output, instead of waiting
        // for a password that nobody can type.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(!p.readAllStandardOutput().contains("caption="));
        QVERIFY(p.readAllStandardError().contains("password is set"));
    }

    void mainWindowEntries()
    {
        TFrm_Main w;
        // The menu entries are found by their object names, so renaming them in the main window
        // breaks this test.
        auto* setPassword = w.findChild<QAction*>("FieldC1");
        auto* backup = w.findChild<QAction*>("DatabaseRestore1");
        QVERIFY(setPassword->isEnabled());
        QVERIFY(backup->isEnabled());

        backup->trigger();
        // The scripted desktop notes the program it is asked to start, so the path can be checked
        // without the backup program being there.
        QCOMPARE(m_app->services.desktop->programs,
                 QStringList{QDir(shared().AppFolder).filePath("basekeep")});

        // The password change window is made once and kept: its check box keeps its state.
        QPointer<TFrm_SetPassword> first;
        for (int round = 0; round < 2; ++round) {
            // Queued before the trigger, because trigger() does not return while the window is
            // open; the window's own event loop then runs this function.
            QTimer::singleShot(0, [&, round] {
                auto* dialog = qobject_cast<TFrm_SetPassword*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                if (round == 0) {
                    first = dialog;
                    // The box is ticked in the first round alone. If it is still ticked in the
                    // second, the window has kept its state, and Ok removes the password once
                    // more.
                    dialog->Chk_BlankPassword->setChecked(true);
                } else {
                    QCOMPARE(dialog, first.data());
                    QVERIFY(dialog->Chk_BlankPassword->isChecked());
                }
                dialog->Btn_Ok->click();
            });
            setPassword->trigger();
        }
        QCOMPARE(prompts().texts(), QStringList({"Password was changed!", "Password was changed!"}));
        // Both rounds saved a blank password, so none is set at the end.
        QVERIFY(!programPasswordIsSet(db()));
    }
};

QTEST_MAIN(TestPasswordWindows)
#include "tst_passwordwindows.moc"
