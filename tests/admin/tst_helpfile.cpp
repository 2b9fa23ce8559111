// The help beside the program: VLMhelp.html is in the program folder, every picture it shows
// was taken by the build from the running program, and its links inside the page lead somewhere.

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>
#include "TestPaths.h"

class TestHelpFile : public QObject {
    Q_OBJECT

    QString m_page;

private Q_SLOTS:
    void initTestCase()
    {
        QFile f(vlm::test::appDir() + QStringLiteral("/VLMhelp.html"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        m_page = QString::fromUtf8(f.readAll());
    }

    void picturesAreThere()
    {
        static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]+)\""));
        QStringList pictures;
        for (const QRegularExpressionMatch& m : img.globalMatch(m_page))
            pictures << m.captured(1);
        QVERIFY(pictures.size() >= 4);
        for (const QString& picture : pictures) {
            const QImage image(vlm::test::appDir() + QStringLiteral("/") + picture);
            QVERIFY2(!image.isNull(), qPrintable(picture));
            QVERIFY2(image.width() >= 200 && image.height() >= 80, qPrintable(picture));
        }
        // The main window at the size of a small screen, with its banner strip in blue.
        const QImage main(vlm::test::appDir() + QStringLiteral("/help/main.png"));
        QVERIFY(main.width() >= 1000);
    }

    void linksInsideThePageLeadSomewhere()
    {
        static const QRegularExpression href(QStringLiteral("href=\"#([^\"]+)\""));
        int links = 0;
        for (const QRegularExpressionMatch& m : href.globalMatch(m_page)) {
            ++links;
            QVERIFY2(m_page.contains(QStringLiteral("id=\"%1\"").arg(m.captured(1))), qPrintable(m.captured(1)));
        }
        QVERIFY(links > 10);
    }

    // The Help menu's entries are explained with the texts the menu shows.
    void helpMenuEntriesExplained_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* t : {"Velmora Help ", "Visit Website...", "Contact Support...", "Send Feedback...",
                              "Birthday Reminder Setup", "Check Info", "Send Email 1", "Send Email 2",
                              "Visit Website", "THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY.",
                              "--install-desktop-entry"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void helpMenuEntriesExplained()
    {
        QFETCH(QString, text);
        QVERIFY(m_page.contains(text.toHtmlEscaped()));
    }
};

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
