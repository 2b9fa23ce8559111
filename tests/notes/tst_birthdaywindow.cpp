// The "Birthday Reminder" window over a real database: the cards it lists and their columns, the
// record counter, an empty list, "Check Info" and the birthday e-mail.

#include "cards/ui/FrmBCard.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "notes/ui/FrmBornReminder.h"
#include "support/TestDb.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace vlm;

// Runs the birthday reminder window against a fresh database for each test, with the clock fixed
// so that day counts are stable. A test inserts its cards first and opens the window afterwards,
// because the list is read when the window is shown. Checks then go through the grid's model, the
// record label and the dataset behind them. What leaves the window is caught on the way out: mail
// links are read from the fixture's desktop service, and the modal card editor is inspected from a
// queued timer.
class TestBirthdayWindow : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Clears itself if the window is destroyed elsewhere, so the delete in cleanup() then acts on
    // null and does nothing.
    QPointer<TFrm_BornReminder> m_w;

    // Returns the row id of the insert, which is what the "Record No." column and the editor's
    // condition use. It differs from Card_ID, which is 100 plus the number of cards already there.
    // A null email is stored as SQL NULL, while a blank one is stored as given.
    qint64 addCard(const QString& name, const QDate& birthday, const QString& email = QString(),
                   const QVariant& recState = 0)
    {
        m_app->db().exec(QStringLiteral("insert into BusinessCard (Card_ID, FullName, CompanyName0, Birthday, Email0, "
                                        "RecState, Pid, Tel0) values (@Id, @F, 'Acme', @B, @E, @R, 1, '555')"),
                         {{QStringLiteral("@Id"), 100 + m_app->db().scalar("select count(*) from BusinessCard").toInt()},
                          {QStringLiteral("@F"), name},
                          {QStringLiteral("@B"), dateTimeToDb(QDateTime(birthday, QTime(0, 0)))},
                          {QStringLiteral("@E"), email.isNull() ? QVariant() : QVariant(email)},
                          {QStringLiteral("@R"), recState}});
        return m_app->db().lastInsertId();
    }
    TFrm_BornReminder& open()
    {
        m_w = new TFrm_BornReminder;
        m_w->show();
        return *m_w;
    }
    QStringList listedNames() const
    {
        QStringList names;
        QAbstractItemModel* model = m_w->DBGridEh1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }
    QDate today() const { return m_app->services.clock->fixedNow.date(); } // 2026-06-15

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
        // Set again before every test because emptyListAndTheDaysAhead() changes it. With today at
        // 15 June, seven days reach 22 June.
        shared().BirthdayAheadDays = 7;
    }
    void cleanup()
    {
        // The window goes before the fixture that holds the database and services it works on.
        delete m_w;
        m_app.reset();
    }

    void listsTheComingBirthdays()
    {
        addCard("Ann Lee", QDate(1980, 6, 17));
        // 16 June lies within the seven days, so only the RecState of -1 can keep this card out.
        addCard("Trashed", QDate(1980, 6, 16), QString(), -1);
        // Fifteen days ahead, beyond the seven that are listed.
        addCard("Later", QDate(1980, 6, 30));
        addCard("Cid", QDate(1990, 6, 20));
        // A NULL RecState must count as a live card, just as 0 does.
        const qint64 bob = addCard("Bob Ray", QDate(1975, 6, 15), "bob@x.com", QVariant());
        addCard("Dee", QDate(2001, 6, 17));
        TFrm_BornReminder& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Birthday Reminder"));
        QCOMPARE(w.Lbl_Title->text(), QStringLiteral("Birthday Reminder"));
        // The soonest first: today, in two days (two cards, in the order they were made), in five.
        QCOMPARE(listedNames(), QStringList({"Bob Ray", "Ann Lee", "Dee", "Cid"}));
        QStringList headers;
        for (int c = 0; c < w.DBGridEh1->model()->columnCount(); ++c)
            headers << w.DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Name", "Company", "Birthday", "Email 1", "Category", "Tel 1", "Mobile", "Fax 1",
                                       "Record No.", "Nick Name", "First Name", "Last Name", "Card No."}));
        QAbstractItemModel* model = w.DBGridEh1->model();
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("1975-06-15"));
        // The caption of the card's category, here the root item.
        QCOMPARE(model->index(0, 4).data().toString(),
                 m_app->db().scalar(QStringLiteral("select caption from CardType where id=1")).toString());
        // Without this, a missing category row would give an empty string on both sides and the
        // comparison above would still pass.
        QVERIFY(!model->index(0, 4).data().toString().isEmpty());
        QCOMPARE(model->index(0, 8).data().toLongLong(), bob);
        QCOMPARE(w.Lbl_state->text(), QStringLiteral("Record: 1 / 4"));
        // Moving the dataset must carry both the record label and the grid's current row along.
        w.Ads_Birthday->next();
        QCOMPARE(w.Lbl_state->text(), QStringLiteral("Record: 2 / 4"));
        QCOMPARE(w.DBGridEh1->currentIndex().row(), 1);
        QVERIFY(!w.Btn_SendEmail2->isVisible());
        QCOMPARE(w.Btn_CheckInfo->text(), QStringLiteral("Check Info"));
        QCOMPARE(w.Btn_Close->text(), QStringLiteral("C&lose"));
    }

    // The days ahead are read at every showing.
    // A birthday without a year is listed with its month and day.
    void aBirthdayWithoutAYearIsListed()
    {
        // The year 1604 marks a birthday whose year is unknown, so the grid shows 06-17 without
        // it.
        addCard("No Year", QDate(1604, 6, 17));
        TFrm_BornReminder& w = open();
        QCOMPARE(listedNames(), QStringList({"No Year"}));
        QCOMPARE(w.DBGridEh1->model()->index(0, 2).data().toString(), QStringLiteral("06-17"));
    }

    void emptyListAndTheDaysAhead()
    {
        addCard("Ann Lee", QDate(1980, 6, 17));
        // 17 June is two days after the fixed today, so one day ahead just misses it and two days
        // just reach it.
        shared().BirthdayAheadDays = 1;
        TFrm_BornReminder& w = open();
        // With nothing to list the dataset stays closed, yet the grid still has a model to ask for
        // its row count.
        QVERIFY(!w.Ads_Birthday->isOpen());
        QCOMPARE(w.DBGridEh1->model()->rowCount(), 0);
        QCOMPARE(w.Lbl_state->text(), QStringLiteral("Records: 0 / 0"));
        // The same window is hidden and shown again, which proves that the setting is read at each
        // showing and not just at creation.
        w.hide();
        shared().BirthdayAheadDays = 2;
        w.show();
        QCOMPARE(listedNames(), QStringList({"Ann Lee"}));
    }

    void birthdayMail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("url"); // empty: nothing handed over
        QTest::newRow("plain") << "Ann Lee" << "ann@x.com"
                               << "mailto:ann@x.com?subject=Happy%20Birthday&Body=Dear%20Ann%20Lee%2C";
        QTest::newRow("non-ASCII and &") << "Zoë & Éric" << "zoe@x.com"
                                         << "mailto:zoe@x.com?subject=Happy%20Birthday&"
                                            "Body=Dear%20Zo%C3%AB%20%26%20%C3%89ric%2C";
        // The leading space is kept and encoded as %20, whereas an address of spaces alone counts
        // as none.
        QTest::newRow("address as stored") << "Ann" << " ann@x.com"
                                           << "mailto:%20ann@x.com?subject=Happy%20Birthday&Body=Dear%20Ann%2C";
        QTest::newRow("blank address") << "Ann" << "   " << "";
        QTest::newRow("no address") << "Ann" << QString() << "";
    }
    void birthdayMail()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, url);
        addCard(name, today(), email);
        TFrm_BornReminder& w = open();
        QTest::mouseClick(w.Btn_SendEmail1, Qt::LeftButton);
        const QList<QUrl>& urls = m_app->services.desktop->urls;
        if (url.isEmpty()) {
            QVERIFY(urls.isEmpty());
        } else {
            QCOMPARE(urls.size(), 1);
            // The default formatting would decode escapes such as %20, so the fully encoded form
            // is compared.
            QCOMPARE(urls[0].toString(QUrl::FullyEncoded), url);
        }
    }

    void mailAndCheckInfoOnAnEmptyList()
    {
        TFrm_BornReminder& w = open();
        bool editorOpened = false;
        // Queued before the calls because a modal editor would block them in its own event loop,
        // where this timer would fire and close it.
        QTimer::singleShot(0, this, [&] {
            if (auto* e = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget())) {
                editorOpened = true;
                e->close();
            }
        });
        w.Btn_CheckInfoClick();
        w.Btn_SendEmail1Click();
        // If no editor opened, the timer is still pending. Running it here lets it look while the
        // local flag it captured is still alive.
        QCoreApplication::processEvents();
        QVERIFY(!editorOpened);
        QVERIFY(m_app->services.desktop->urls.isEmpty());
    }

    void checkInfoOpensTheCard()
    {
        addCard("Ann Lee", today().addDays(1));
        const qint64 bob = addCard("Bob Ray", today().addDays(2));
        TFrm_BornReminder& w = open();
        // Moves from Ann to Bob, so an editor that opened the first card instead of the current
        // one would fail.
        w.Ads_Birthday->next();
        QString condition;
        QString shownName;
        // The values are copied out before closing, while the editor surely exists. Should none
        // open, both strings stay empty and the comparisons below fail.
        QTimer::singleShot(0, this, [&] {
            if (auto* e = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget())) {
                condition = e->PubBcWhere.condition;
                shownName = e->Ads_BCard->text(QStringLiteral("FullName"));
                e->close();
            }
        });
        QTest::mouseClick(w.Btn_CheckInfo, Qt::LeftButton);
        QCOMPARE(condition, QStringLiteral(" where ids=%1").arg(bob));
        QCOMPARE(shownName, QStringLiteral("Bob Ray"));
    }
};

QTEST_MAIN(TestBirthdayWindow)
#include "tst_birthdaywindow.moc"
