// The program's entry in the desktop's menu: how a program folder's path is written into the
// entry, the entry's keys, and adding and removing it for the user.

#include "admin/DesktopEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vlm;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    // A missing file reads as an empty string, which differs from any entry text the tests expect.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The value of a key in the entry's text.
QString keyValue(const QString& text, const QString& key)
{
    // The key must stand at the start of the line and be followed by "=", so asking for "Exec"
    // does not find the "TryExec=" line. The first match wins, and a key that is absent gives a
    // null string.
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void execArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/opt/velmora/vlm" << "/opt/velmora/vlm";
        QTest::newRow("blank") << "/home/ann/My Cards/vlm" << "\"/home/ann/My Cards/vlm\"";
        // A percent sign starts a field code in Exec, so a literal one is doubled; that alone
        // needs no quotes.
        QTest::newRow("percent") << "/opt/100%/vlm" << "/opt/100%%/vlm";
        // Two layers of escaping add up: quoting puts one backslash before the quote and the
        // dollar, and the entry's string format then doubles that backslash.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/vlm" << "\"/opt/a\\\\\"b\\\\$c/vlm\"";
        // One backslash becomes two through quoting and four through the string format.
        QTest::newRow("backslash") << "/opt/a\\b/vlm" << "\"/opt/a\\\\\\\\b/vlm\"";
        QTest::newRow("non-ASCII") << "/home/zoë/vlm" << "/home/zoë/vlm";
    }
    void execArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(desktopExecArgument(argument), written);
    }

    void entryText()
    {
        const QString text = desktopEntryText(QStringLiteral("/home/ann/My Cards/"));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QCOMPARE(keyValue(text, "Type"), QStringLiteral("Application"));
        QCOMPARE(keyValue(text, "Name"), QStringLiteral("Velmora"));
        QCOMPARE(keyValue(text, "Exec"), QStringLiteral("\"/home/ann/My Cards/vlm\""));
        // Exec is a command line and needs quotes around the blank; TryExec is a plain path and
        // must not have them.
        QCOMPARE(keyValue(text, "TryExec"), QStringLiteral("/home/ann/My Cards/vlm"));
        QCOMPARE(keyValue(text, "Icon"), QStringLiteral("/home/ann/My Cards/velmora.svg"));
        QCOMPARE(keyValue(text, "Terminal"), QStringLiteral("false"));
        QVERIFY(keyValue(text, "Categories").endsWith(u';'));
        // A name with a line break cannot be written into the format.
        QVERIFY(desktopEntryText(QStringLiteral("/tmp/a\nb")).isEmpty());
    }

    void dataHomeFromTheEnvironment()
    {
        // The old value is put back at the end for the tests that follow. A null result means the
        // variable was not set, which is different from set but empty, hence the two ways of
        // restoring it.
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "/srv/data");
        QCOMPARE(userDataHome(), QStringLiteral("/srv/data"));
        qputenv("XDG_DATA_HOME", "relative/data"); // not absolute: ignored
        QCOMPARE(userDataHome(), QDir::homePath() + QStringLiteral("/.local/share"));
        if (old.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", old);
    }

    void addAndRemove()
    {
        QTemporaryDir app;
        QTemporaryDir data;
        QString error;
        // A folder without the program is refused, and nothing is written.
        QVERIFY(!installDesktopEntry(app.path(), data.path(), &error));
        QVERIFY(error.contains(QStringLiteral("vlm")));
        QVERIFY(!QFile::exists(desktopEntryPath(data.path())));

        // An empty file with the right name is enough; the installer looks for the program's
        // presence and does not run it.
        QFile program(app.filePath(QStringLiteral("vlm")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.close();
        QVERIFY2(installDesktopEntry(app.path(), data.path(), &error), qPrintable(error));
        // Spelled out in full, so that desktopEntryPath() is checked against a fixed location and
        // not against itself.
        const QString path = data.path() + QStringLiteral("/applications/velmora.desktop");
        QCOMPARE(desktopEntryPath(data.path()), path);
        QCOMPARE(readAll(path), desktopEntryText(app.path()));
        // Adding again replaces the entry.
        QVERIFY(installDesktopEntry(app.path(), data.path(), &error));
        QCOMPARE(readAll(path), desktopEntryText(app.path()));

        QVERIFY(removeDesktopEntry(data.path(), &error));
        QVERIFY(!QFile::exists(path));
        // Removing an entry that does not exist counts as success, so the call can be repeated.
        QVERIFY(removeDesktopEntry(data.path(), &error)); // nothing left to remove
    }
};

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
