// The main window's banner strip and desktop commands: the birthday banner built at the first
// showing, the greeting banner and its timer, the look-ahead button, the birthday window from
// the banner, help, the product's site and addresses, About, and mail and web site of the
// current card.

#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "foundation/DataSet.h"
#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "notes/ui/FadingBanner.h"
#include "notes/ui/FrmBornReminder.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace vlm;

// Drives a real TFrm_Main against a test database, a fixed clock and a desktop that records what
// it is asked to open. For each test, and for each data row, init() makes a fresh fixture, the
// test stores its settings and cards, show() creates the window, and the checks read its widgets,
// shared() and the recorded files and URLs. Settings, cards and clock must be set before show(),
// because the banners are filled as the window starts. Modal windows are answered by a zero timer
// queued before the click that opens them.
class TestFrmMainBanners : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_dir;
    // Declared after the fixture, so that even without cleanup() the window is destroyed before
    // the database and services it works with.
    std::optional<TFrm_Main> m_w;

    Database& db() { return m_app->db(); }
    test::FixedClock& clock() { return *m_app->services.clock; }
    test::RecordingDesktop& desktop() { return *m_app->services.desktop; }
    // Valid only after show(); until then the optional holds no window.
    TFrm_Main& w() { return *m_w; }

    // Builds the insert from a map, so a test names only the columns that matter to it. A null
    // birthday is stored as NULL, a date as midnight of that day.
    qint64 addCard(int cardId, const QString& name, const QVariant& birthday, const QVariantMap& more = {})
    {
        QVariantMap values{{"Card_ID", cardId}, {"FullName", name}, {"CompanyName0", "Acme"}, {"Pid", 1},
                           {"RecState", 0},
                           {"Birthday", birthday.isNull() ? QVariant()
                                                          : QVariant(dateTimeToDb(QDateTime(birthday.toDate(), {})))}};
        // Inserting an existing key replaces its value, so the caller's columns win over the
        // defaults: {"RecState", -1} takes the place of RecState 0.
        for (auto it = more.begin(); it != more.end(); ++it)
            values.insert(it.key(), it.value());
        QStringList names;
        QVariantMap params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << it.key();
            params.insert(QStringLiteral("@") + it.key(), it.value());
        }
        // The column names double as parameter names. Names A and B give "(A,B) values (@A, @B)":
        // the first @ stands in the pattern, the others come from the separator.
        db().exec(QStringLiteral("insert into BusinessCard (%1) values (@%2)")
                      .arg(names.join(u','), names.join(QStringLiteral(", @"))),
                  params);
        return db().lastInsertId();
    }
    // Replaces the whole settings file. The QFile closes as it goes out of scope, so the content
    // is on disk before the caller goes on to show().
    void writeSettings(const QByteArray& content)
    {
        QFile f(shared().SettingsFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    TFrm_Main& show()
    {
        m_w.emplace();
        m_w->show();
        return *m_w;
    }
    // The captions stored for one greeting band, each with the <Left> mark that the banner puts
    // before its lines, so that they compare directly with lines().
    QStringList captionsOfBand(int band)
    {
        QStringList out;
        Statement q(db(), QStringLiteral("select Caption from Greeting where DayType=0 and Ctype=@b"));
        q.bind(QStringLiteral("@b"), band);
        while (q.step())
            out << QStringLiteral("<Left>") + q.value(0).toString();
        return out;
    }

private Q_SLOTS:
    // Runs before every data row too, so no cards, settings or recorded URLs carry over. The
    // settings path points into an empty directory: the file is absent until a test or the window
    // writes it.
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
        clock().fixedNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    }
    void cleanup()
    {
        // The window goes first, while the settings directory and the services behind it still
        // exist.
        m_w.reset();
        m_dir.reset();
        m_app.reset();
    }

    void birthdayBanner_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        const QString so = QString(QChar(0x0E));
        // With today at 15 June and seven days ahead, the window reaches 22 June: Ann Lee on the
        // 17th is 2 days off, Bob on the 15th is today. The nearest birthday does not come first.
        QTest::newRow("seven days by default")
            << QByteArray() << "[1]Ann Lee of Acme will have Birthday  2 Days later.\r" + so
                                   + "[2]Bob of Acme has Birthday today.\r" + so
            << 2;
        // Zero days ahead still covers today itself, so Bob remains and the numbering starts again
        // at [1].
        QTest::newRow("today only") << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=0\n")
                                    << "[1]Bob of Acme has Birthday today.\r" + so << 1;
        // A negative value leaves out even today. The banner then shows a fixed sentence without
        // the line-end characters, and the count is 0.
        QTest::newRow("nobody") << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=-1\n")
                                << "THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY." << 0;
    }
    void birthdayBanner()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, text);
        QFETCH(int, count);
        // A null array means that no file is written at all, which is how the default of seven
        // days is reached.
        if (!settings.isNull())
            writeSettings(settings);
        addCard(1, "Ann Lee", QDate(1980, 6, 17));
        // Her birthday is tomorrow, inside the default range, so only RecState -1 can keep her out
        // of the banner.
        addCard(2, "Trashed", QDate(1980, 6, 16), {{"RecState", -1}});
        // A NULL RecState has to count as a card in use, just as 0 does.
        addCard(3, "Bob", QDate(1970, 6, 15), {{"RecState", QVariant()}});
        addCard(4, "Nobody", QVariant());
        show();
        QCOMPARE(w().RemBirthdayCount, count);
        QCOMPARE(w().RemBirthday.size(), count);
        QCOMPARE(w().AAFT_Birthday->text(), text);
        QCOMPARE(w().AAFT_Birthday->currentIndex(), 0); // fading to the first line
        QVERIFY(w().AAFT_Birthday->isFading());
        // Holds for the "nobody" row as well: the banner can be clicked even with no birthdays to
        // list.
        QVERIFY(w().AAFT_Birthday->isClickable());
    }

    void greetingBannerAndItsTimer()
    {
        // The fourth Thursday of November 2026 is the 26th; 12:30 falls in greeting band 40.
        clock().fixedNow = QDateTime(QDate(2026, 11, 26), QTime(12, 30)); // Thanksgiving
        show();
        QStringList lines = w().AAFT_Greeting->lines();
        QCOMPARE(lines, shared().GreetingLines);
        QCOMPARE(lines.size(), 2);
        // A band can hold several captions, so the test accepts whichever of them was picked
        // instead of expecting a fixed text.
        QVERIFY2(captionsOfBand(40).contains(lines[0]), qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("<Left>Today is Thanksgiving Day. Happy Thanksgiving!"));
        QCOMPARE(w().AAFT_Greeting->currentIndex(), 0);
        QVERIFY(!w().AAFT_Greeting->isClickable());

        // Every tick of the greeting timer builds the lines afresh for the moment.
        clock().fixedNow = QDateTime(QDate(2026, 12, 25), QTime(23, 30));
        QVERIFY(w().Timer_Greeting->isActive());
        // Changing the interval of a running QTimer restarts it with the new one, so the next tick
        // comes after 10 ms.
        w().Timer_Greeting->setInterval(10);
        QTRY_COMPARE(w().AAFT_Greeting->lines().size(), 2);
        // The line count was 2 before the tick as well; it is the change to the Christmas text
        // that shows the lines were rebuilt.
        QTRY_COMPARE(w().AAFT_Greeting->lines().value(1), QStringLiteral("<Left>Today is Christmas Day. Merry Christmas!"));
        lines = w().AAFT_Greeting->lines();
        // Late evening, 23:30, belongs to band 10, so the first line must have changed its band
        // along with the holiday.
        QVERIFY2(captionsOfBand(10).contains(lines[0]), qPrintable(lines[0]));
        QCOMPARE(shared().GreetingLines, lines);
    }

    void daysAheadButton_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("days");
        QTest::newRow("OK") << QByteArray() << "30" << true << 30;
        // Without a settings file the value is the default 7. Cancel drops the typed 30 but still
        // writes 7 to the file.
        QTest::newRow("Cancel writes the unchanged value") << QByteArray() << "30" << false << 7;
        QTest::newRow("Cancel keeps a value out of range")
            << QByteArray("[BIRREMDAYS OPTION]\nBIRREMAHEADDAYS=400\n") << "30" << false << 400;
    }
    void daysAheadButton()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, days);
        if (!settings.isNull())
            writeSettings(settings);
        addCard(1, "Ann Lee", QDate(1980, 6, 17));
        show();
        const QString banner = w().AAFT_Birthday->text();
        const int before = shared().BirthdayAheadDays;
        int shown = -1;
        // The click below does not return until the modal box closes, so this runs inside the
        // box's own event loop. The captured locals are still alive then, because the test is
        // waiting in that click.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<TFrm_InputBoxCustom*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->SEdt_Value->value();
            QLineEdit* edit = box->SEdt_Value->findChild<QLineEdit*>();
            // Selecting everything first makes the typed digits replace the shown value instead of
            // being added to it.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::mouseClick(ok ? box->BitBtn2 : box->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(w().SpeedButton11, Qt::LeftButton);
        // The box shows at most 365, so a stored 400 appears as 365 while the setting itself stays
        // 400 after Cancel. A result of -1 would mean that the box never opened.
        QCOMPARE(shown, std::min(before, 365));
        QCOMPARE(shared().BirthdayAheadDays, days);
        QVERIFY(QFile::exists(shared().SettingsFile));
        QCOMPARE(IniFile(shared().SettingsFile).readString(kBirthdaySection, kBirthdayAheadKey), QString::number(days));
        QCOMPARE(w().AAFT_Birthday->text(), banner); // the banner keeps its lines until the next start
    }

    void birthdayBannerOpensTheBirthdayWindow()
    {
        addCard(1, "Ann Lee", QDate(1980, 6, 17));
        show();
        // Stays -1 if the window never opens, which tells that case apart from an empty list.
        int rows = -1;
        QTimer::singleShot(0, this, [&] {
            if (auto* list = qobject_cast<TFrm_BornReminder*>(QApplication::activeModalWidget())) {
                rows = list->Ads_Birthday->recordCount();
                list->close();
            }
        });
        QTest::mouseClick(w().AAFT_Birthday, Qt::LeftButton);
        QCOMPARE(rows, 1);
    }

    void helpAndProductCommands_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("url"); // for the help: the file opened
        const QString help = QCoreApplication::applicationDirPath() + QStringLiteral("/VLMhelp.html");
        QTest::newRow("help button") << QByteArray() << "Btn_Help" << help;
        QTest::newRow("help menu") << QByteArray() << "Help2" << help;
        QTest::newRow("web site") << QByteArray() << "Homepage1" << "https://velmora.example.org/";
        QTest::newRow("support") << QByteArray() << "ContactSupport1"
                                 << "mailto:support@velmora.example.org?subject=Supportion%20for%20Velmora";
        QTest::newRow("feedback") << QByteArray() << "SendFeedback1"
                                  << "mailto:feedback@velmora.example.org?subject=Suggestion%20about%20Velmora";
        const QByteArray own("[PRODUCT LINKS]\nWEBSITE=cards.example.com/start\nSUPPORTEMAIL=help desk@example.com\n"
                             "FEEDBACKEMAIL=ideas+velmora@example.com\n");
        QTest::newRow("web site from the settings") << own << "Homepage1" << "https://cards.example.com/start";
        QTest::newRow("support from the settings")
            << own << "ContactSupport1" << "mailto:help%20desk@example.com?subject=Supportion%20for%20Velmora";
        QTest::newRow("feedback from the settings")
            << own << "SendFeedback1" << "mailto:ideas%2Bvelmora@example.com?subject=Suggestion%20about%20Velmora";
    }
    void helpAndProductCommands()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, command);
        QFETCH(QString, url);
        if (!settings.isNull())
            writeSettings(settings);
        show();
        if (command == QLatin1String("Btn_Help"))
            QTest::mouseClick(w().Btn_Help, Qt::LeftButton);
        else
            w().findChild<QAction*>(command)->trigger();
        // Both help commands have "Help" in their names and open a local file; the others must
        // hand over exactly one URL.
        if (command.contains(QLatin1String("Help"))) {
            QCOMPARE(desktop().files, QStringList{url});
            QVERIFY(desktop().urls.isEmpty());
        } else {
            QCOMPARE(desktop().urls.size(), 1);
            // Compared fully encoded, since a decoded form could hide whether the blanks and signs
            // were escaped.
            QCOMPARE(desktop().urls[0].toString(QUrl::FullyEncoded), url);
        }
    }

    void aboutIsKeptBetweenShowings()
    {
        show();
        QList<TFrm_About*> seen;
        auto closeAbout = [&] {
            if (auto* about = qobject_cast<TFrm_About*>(QApplication::activeModalWidget())) {
                seen << about;
                QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
            }
        };
        // A single shot fires once, so each showing needs its own, queued before the trigger that
        // blocks on the dialog.
        QTimer::singleShot(0, this, closeAbout);
        w().findChild<QAction*>("About1")->trigger();
        QTimer::singleShot(0, this, closeAbout);
        w().findChild<QAction*>("About1")->trigger();
        // Two entries prove that both showings were reached; the same pointer twice means the
        // window was reused, not built again.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], seen[1]);
    }

    void cardCommands_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value"); // null: no value
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("url");   // empty: nothing handed over
        QTest::newRow("mail 1") << "Email0" << "ann@x.com" << "Send1" << "mailto:ann@x.com";
        // The address is not trimmed: blanks alone count as no address, but a leading blank before
        // a real one is kept and encoded.
        QTest::newRow("mail 1 as stored, leading blank") << "Email0" << " ann@x.com" << "Send1" << "mailto:%20ann@x.com";
        QTest::newRow("mail 1 blank") << "Email0" << "   " << "Send1" << "";
        QTest::newRow("mail 1 empty") << "Email0" << QString() << "Send1" << "";
        // The letter ë is encoded as its two UTF-8 bytes, C3 AB, and & as %26.
        QTest::newRow("mail 2") << "Email1" << "Zoë&co@x.com" << "SendEmail2" << "mailto:Zo%C3%AB%26co@x.com";
        QTest::newRow("mail 2 reads only Email1") << "Email0" << "ann@x.com" << "SendEmail2" << "";
        QTest::newRow("web site") << "Website" << "https://acme.example/a?b=1" << "VisitWebsite1"
                                  << "https://acme.example/a?b=1";
        QTest::newRow("web site without scheme") << "Website" << "www.acme.example" << "VisitWebsite1"
                                                 << "https://www.acme.example";
        QTest::newRow("web site blank") << "Website" << "  " << "VisitWebsite1" << "";
        // Only web addresses may reach the desktop; a file or share named in the card's Website
        // column is dropped without a URL being recorded.
        QTest::newRow("web site naming a file") << "Website" << "file:///etc/passwd" << "VisitWebsite1" << "";
        QTest::newRow("web site naming a share") << "Website" << "smb://server/share" << "VisitWebsite1" << "";
    }
    void cardCommands()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, command);
        QFETCH(QString, url);
        // A null value is stored as NULL, while a string of blanks is stored as it stands, so the
        // two cases stay distinct. As the only card, this one is the current card once the window
        // is shown.
        addCard(1, "Ann", QVariant(), {{column, value.isNull() ? QVariant() : QVariant(value)}});
        show();
        w().findChild<QAction*>(command)->trigger();
        if (url.isEmpty()) {
            QVERIFY(desktop().urls.isEmpty());
        } else {
            QCOMPARE(desktop().urls.size(), 1);
            QCOMPARE(desktop().urls[0].toString(QUrl::FullyEncoded), url);
        }
    }

    // With no current card the three commands must do nothing, rather than hand over an address
    // with nothing in it.
    void cardCommandsOnAnEmptyList()
    {
        show();
        for (const char* command : {"Send1", "SendEmail2", "VisitWebsite1"})
            w().findChild<QAction*>(command)->trigger();
        QVERIFY(desktop().urls.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include must follow the
// class, because its Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestFrmMainBanners)
#include "tst_frmmainbanners.moc"
