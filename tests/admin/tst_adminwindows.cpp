// The small windows: the number input box ("Birthday Reminder Setup") and its bounds, OK and
// Cancel; the About box with the product's web site from the settings.

#include "admin/ui/FrmAbout.h"
#include "admin/ui/FrmInputBoxCustom.h"
#include "foundation/IniFile.h"
#include "foundation/ProductLinks.h"
#include "foundation/PubUnit.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

using namespace vlm;

namespace {

// Shows the box modally with the value and lets act() work on it while it is open.
void runBox(TFrm_InputBoxCustom& box, int initValue, const std::function<void(TFrm_InputBoxCustom&)>& act)
{
    box.InitValue = initValue;
    // exec() blocks until the box closes, so the action is queued first and runs inside the box's
    // own event loop. It has to close the box, or exec() would not return.
    QTimer::singleShot(0, &box, [&box, act] { act(box); });
    box.exec();
}

void typeValue(TFrm_InputBoxCustom& box, const QString& text)
{
    // The keys go to the line edit inside the spin box, so they pass its validator as a user's
    // typing does; setValue() would bypass that. Selecting everything first makes the text replace
    // the old number instead of extending it.
    QLineEdit* edit = box.SEdt_Value->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestAdminWindows : public QObject {
    Q_OBJECT

    std::optional<test::ScriptedServices> m_services;
    std::optional<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Each test row gets new services and an empty folder, so addresses recorded or settings
    // written by one row cannot reach the next. The settings path is only set here; no file is
    // made.
    void init()
    {
        m_services.emplace();
        m_dir.emplace();
        shared().SettingsFile = m_dir->filePath(QStringLiteral("VLM.ini"));
    }
    void cleanup()
    {
        m_dir.reset();
        m_services.reset();
    }

    void inputBoxLooks()
    {
        TFrm_InputBoxCustom box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Birthday Reminder Setup"));
        QCOMPARE(box.Lbl_Prompt->text(), QStringLiteral("Input Birthday Reminder Ahead Days (Min:0, Max:365): "));
        QCOMPARE(box.BitBtn2->text(), QStringLiteral("&OK"));
        QCOMPARE(box.BitBtn1->text(), QStringLiteral("&Cancel"));
        QVERIFY(box.BitBtn2->isDefault());
        QVERIFY(!(box.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(box.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(box.SEdt_Value->minimum(), 0);
        QCOMPARE(box.SEdt_Value->maximum(), 365);
    }

    void inputBox_data()
    {
        QTest::addColumn<int>("initValue");
        QTest::addColumn<QString>("typed");  // null: nothing typed
        QTest::addColumn<QString>("button"); // "ok", "cancel" or "esc"
        QTest::addColumn<int>("shown");      // the spin box's value when the box opened
        QTest::addColumn<bool>("okflag");
        QTest::addColumn<int>("result");     // InitValue afterwards
        QTest::newRow("OK keeps the value") << 7 << QString() << "ok" << 7 << true << 7;
        QTest::newRow("OK takes the typed value") << 7 << "30" << "ok" << 7 << true << 30;
        QTest::newRow("0 is allowed") << 7 << "0" << "ok" << 7 << true << 0;
        QTest::newRow("365 is allowed") << 7 << "365" << "ok" << 7 << true << 365;
        // Typing is checked key by key: 9 and 99 are accepted, but 999 would exceed 365, so the
        // third key is refused and 99 stays.
        QTest::newRow("no more than 365") << 7 << "999" << "ok" << 7 << true << 99;
        // With a minimum of 0 the minus sign is refused and only the 5 arrives.
        QTest::newRow("no sign") << 7 << "-5" << "ok" << 7 << true << 5;
        // The spin box limits 500 to 365 when the box opens, and OK writes back what it shows.
        QTest::newRow("a value too big shows as 365") << 500 << QString() << "ok" << 365 << true << 365;
        QTest::newRow("a value below 0 shows as 0") << -3 << QString() << "ok" << 0 << true << 0;
        QTest::newRow("Cancel keeps the value") << 7 << "30" << "cancel" << 7 << false << 7;
        // The box shows 365, yet Cancel must leave InitValue at 500: the limited value may not
        // leak out without OK.
        QTest::newRow("Cancel keeps even a value out of range") << 500 << "30" << "cancel" << 365 << false << 500;
        QTest::newRow("Esc is Cancel") << 7 << "30" << "esc" << 7 << false << 7;
    }
    void inputBox()
    {
        QFETCH(int, initValue);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(int, shown);
        QFETCH(bool, okflag);
        QFETCH(int, result);
        TFrm_InputBoxCustom box;
        box.Okflag = !okflag; // the box must set it either way
        // A value no spin box from 0 to 365 can show, so the comparison below fails if the action
        // never ran.
        int shownValue = -100;
        runBox(box, initValue, [&](TFrm_InputBoxCustom& b) {
            shownValue = b.SEdt_Value->value();
            // A null text means no typing at all; an empty one would still select the contents.
            if (!typed.isNull())
                typeValue(b, typed);
            if (button == QLatin1String("ok"))
                QTest::mouseClick(b.BitBtn2, Qt::LeftButton);
            else if (button == QLatin1String("cancel"))
                QTest::mouseClick(b.BitBtn1, Qt::LeftButton);
            else
                QTest::keyClick(&b, Qt::Key_Escape);
        });
        QCOMPARE(shownValue, shown);
        QCOMPARE(box.Okflag, okflag);
        QCOMPARE(box.InitValue, result);
        // The range is promised only after OK. The cancelled row that starts with 500 keeps it and
        // passes through the second half of the condition.
        QVERIFY(box.InitValue >= 0 || !box.Okflag);
        QVERIFY(box.InitValue <= 365 || !box.Okflag);
    }

    // Enter in the number field presses OK with what was typed.
    void enterIsOk()
    {
        TFrm_InputBoxCustom box;
        runBox(box, 7, [](TFrm_InputBoxCustom& b) {
            typeValue(b, QStringLiteral("12"));
            QTest::keyClick(b.SEdt_Value->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        QVERIFY(box.Okflag);
        QCOMPARE(box.InitValue, 12);
    }

    void aboutBox_data()
    {
        QTest::addColumn<QByteArray>("settings"); // null: no settings file
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        QTest::newRow("default") << QByteArray() << kDefaultProductWebsite << kDefaultProductWebsite;
        // The label has to show the address exactly as written, while the opened one has < and >
        // percent-encoded as %3C and %3E; the & stays as it is.
        QTest::newRow("from the settings")
            << QByteArray("[product links]\nwebsite=https://cards.example.com/<a>&b\n")
            << "https://cards.example.com/<a>&b" << "https://cards.example.com/%3Ca%3E&b";
        QTest::newRow("without a scheme")
            << QByteArray("[PRODUCT LINKS]\nWEBSITE=www.example.net\n") << "www.example.net"
            << "https://www.example.net";
    }
    void aboutBox()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        // The file is written before the window is made, so the settings are in place whether they
        // are read on construction or on showing.
        if (!settings.isNull()) {
            QFile f(shared().SettingsFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(settings);
        }
        TFrm_About about;
        QTimer::singleShot(0, &about, [&about] {
            QCOMPARE(about.windowTitle(), QStringLiteral("About"));
            QCOMPARE(about.Lbl_ProductTitle->text(), QStringLiteral("Velmora "));
            QVERIFY(about.Lbl_ProductTitle->font().bold());
            QCOMPARE(about.ProductName->text(), QStringLiteral(" Professtional  Version 2.5.0"));
            QVERIFY(!about.ProgramIcon->pixmap().isNull());
            QCOMPARE(about.BitBtn1->text(), QStringLiteral("&OK"));
            // Emitting the signal stands for a click on the link. Its argument is just "site", so
            // the address checked below must come from the settings and not from the link.
            Q_EMIT about.Label1->linkActivated(QStringLiteral("site"));
            QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
        });
        about.exec();
        // The label shows the address as text, whatever characters it holds.
        QTextDocument doc;
        // Rendering the label's HTML back to plain text shows whether it was escaped: an unescaped
        // <a> would be taken as a tag and vanish from the text.
        doc.setHtml(about.Label1->text());
        QCOMPARE(doc.toPlainText(), shown);
        // One click must open one address; the scripted desktop records it here instead of
        // starting a browser.
        QCOMPARE(m_services->desktop->urls.size(), 1);
        QCOMPARE(m_services->desktop->urls[0].toString(QUrl::FullyEncoded), opened);
        QVERIFY(!about.isVisible());
        QVERIFY(!about.testAttribute(Qt::WA_DeleteOnClose)); // kept for the next showing
    }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
