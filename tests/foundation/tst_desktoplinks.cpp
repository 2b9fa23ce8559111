// Mail links and web addresses handed to the desktop, and the product's links in the settings.

#include "foundation/DesktopLinks.h"
#include "foundation/ProductLinks.h"
#include "foundation/PubUnit.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vlm;

namespace {

// Reads a mail link back the way a mail program does: address and header fields, decoded.
QStringList decoded(const QUrl& link)
{
    // Splitting happens on the encoded bytes and decoding afterwards, so an escaped ?, & or =
    // inside a value is not taken for a separator.
    const QByteArray encoded = link.toEncoded();
    const QByteArray rest = encoded.mid(int(qstrlen("mailto:")));
    const qsizetype q = rest.indexOf('?');
    // Without a question mark the whole rest is the address. The address is the first entry of the
    // result, followed by one "name=value" entry for each header field.
    QStringList parts{QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(q < 0 ? rest.size() : q)))};
    if (q >= 0) {
        for (const QByteArray& field : rest.mid(q + 1).split('&')) {
            // The first equals sign ends the name. "Body=a%3Db%26c%3Dd" is cut after Body and
            // decodes to "Body=a=b&c=d".
            const qsizetype eq = field.indexOf('=');
            parts << QString::fromUtf8(QByteArray::fromPercentEncoding(field.left(eq))) + u'='
                    + QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(eq + 1)));
        }
    }
    return parts;
}

} // namespace

// Three groups of tests: mail links are compared with their exact encoding and read back through
// decoded(); web addresses are checked and then opened; product links are read from a settings
// file. Opening runs against the scripted desktop and prompts, which record what they are given,
// so no browser or dialog appears and the test needs no GUI.
class TestDesktopLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mailLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject"); // null: no header fields
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain address") << "ann@x.com" << QString() << QString() << "mailto:ann@x.com";
        // Blanks become %20, not +, because mail programs read a plus sign in a mailto link
        // literally.
        QTest::newRow("subject with blanks")
            << "support@velmora.example.org" << "Supportion for Velmora" << QString()
            << "mailto:support@velmora.example.org?subject=Supportion%20for%20Velmora";
        // Characters are percent-encoded by their UTF-8 bytes, so ë becomes %C3%AB. The comma in a
        // value is encoded too.
        QTest::newRow("non-ASCII name in the body")
            << "zoe@x.com" << "Happy Birthday" << "Dear Zoë Ñúñez,"
            << "mailto:zoe@x.com?subject=Happy%20Birthday&Body=Dear%20Zo%C3%AB%20%C3%91%C3%BA%C3%B1ez%2C";
        QTest::newRow("& and = stay inside the value")
            << "a@x.com" << "Tom & Jerry" << "a=b&c=d"
            << "mailto:a@x.com?subject=Tom%20%26%20Jerry&Body=a%3Db%26c%3Dd";
        // Left bare, the first three would start the header fields, a fragment or an escape and
        // cut the address short.
        QTest::newRow("? # % + in the address")
            << "x?y#z%w+v@x.com" << QString() << QString() << "mailto:x%3Fy%23z%25w%2Bv@x.com";
        // Outer blanks stay part of a mail address, while the web address check trims them.
        QTest::newRow("blanks in the address kept") << " a b@x.com " << QString() << QString()
                                                    << "mailto:%20a%20b@x.com%20";
        // The domain is percent-encoded like the rest and not turned into its xn-- form, as
        // happens with a web host.
        QTest::newRow("non-ASCII address") << "jürgen@bücher.de" << QString() << QString()
                                           << "mailto:j%C3%BCrgen@b%C3%BCcher.de";
        // The comma between addresses stays bare, since it separates recipients; in a header value
        // it becomes %2C.
        QTest::newRow("several addresses") << "a@x.com,b@y.com" << QString() << QString()
                                           << "mailto:a@x.com,b@y.com";
        QTest::newRow("line break in the body") << "a@x.com" << "Hi" << "one\r\ntwo"
                                                << "mailto:a@x.com?subject=Hi&Body=one%0D%0Atwo";
    }
    void mailLinks()
    {
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, link);
        QList<MailHeader> headers;
        // Null and empty differ: a null subject adds no header field, while an empty one would add
        // "subject=" to the link.
        if (!subject.isNull())
            headers << MailHeader{QStringLiteral("subject"), subject};
        if (!body.isNull())
            headers << MailHeader{QStringLiteral("Body"), body};
        const QUrl url = mailLink(address, headers);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
        // Both ways of turning the URL into text must give the same link.
        QCOMPARE(QString::fromUtf8(url.toEncoded()), link);
        // Read back, every part is what was given.
        QStringList expected{address};
        for (const MailHeader& h : headers)
            expected << h.first + u'=' + h.second;
        QCOMPARE(decoded(url), expected);
    }

    // Only http and https go to the browser; a bare host is taken as https. Anything else (a
    // file, a network share, a remote shell, a program's own scheme) is refused with a message.
    void webLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url"); // empty: nothing to open
        QTest::addColumn<bool>("refused");
        QTest::newRow("with scheme") << "https://x.com/a?b=1" << "https://x.com/a?b=1" << false;
        QTest::newRow("plain http") << "http://x.com" << "http://x.com" << false;
        // Scheme and host are put in lower case, but the path keeps its capitals because servers
        // may tell /a from /A.
        QTest::newRow("scheme in capitals") << "HTTPS://X.com/A" << "https://x.com/A" << false;
        QTest::newRow("bare host") << " www.x.com " << "https://www.x.com" << false;
        // Read as a plain URL, "x.com" before the colon could pass for a scheme. It must be taken
        // as a host with port 8080.
        QTest::newRow("bare host with port and path") << "x.com:8080/a" << "https://x.com:8080/a" << false;
        // Blank input is a third outcome: nothing to open, but nothing refused either.
        QTest::newRow("blank") << "   " << "" << false;
        QTest::newRow("non-ASCII host") << "bücher.de" << "https://xn--bcher-kva.de" << false;
        QTest::newRow("file") << "file:///etc/passwd" << "" << true;
        QTest::newRow("file in capitals") << "FILE:///home" << "" << true;
        QTest::newRow("network share") << "smb://server/share" << "" << true;
        QTest::newRow("remote shell") << "ssh://root@host" << "" << true;
        // A colon alone does not make a host and port: this one has no port number after it and
        // must be refused as a foreign scheme.
        QTest::newRow("a program's own scheme") << "vlm-open:payload" << "" << true;
        QTest::newRow("script") << "javascript:alert(1)" << "" << true;
        QTest::newRow("mail") << "mailto:a@x.com" << "" << true;
        // An address without a scheme gets https only if it starts with a host, so a path is
        // refused rather than completed.
        QTest::newRow("a path") << "/etc/passwd" << "" << true;
        // An allowed scheme is not enough; there must also be a host.
        QTest::newRow("no host") << "https://" << "" << true;
    }
    void webLinks()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QFETCH(bool, refused);
        const WebAddress checked = checkedWebAddress(address);
        // A refused address carries an empty URL, so a caller that ignores the refusal still has
        // nothing to open.
        QCOMPARE(checked.url.toString(QUrl::FullyEncoded), url);
        QCOMPARE(webLink(address), checked.url);
        QCOMPARE(!checked.refusal.isEmpty(), refused);

        // Opening: the browser gets the address, or the user is told why it did not.
        test::ScriptedServices services;
        // The result is true only if the browser was given an address. For blank input it is
        // false, with no URL and no message.
        QCOMPARE(openWebAddress(address), !url.isEmpty());
        QCOMPARE(services.desktop->urls, url.isEmpty() ? QList<QUrl>{} : QList<QUrl>{checked.url});
        QCOMPARE(services.prompts->shown.size(), refused ? 1 : 0);
        // The message quotes the address without its outer blanks.
        if (refused)
            QVERIFY2(services.prompts->lastText().contains(address.trimmed()), qPrintable(services.prompts->lastText()));
    }

    // A refused address of a megabyte is not shown whole in the message.
    void aLongRefusedAddressIsShortenedInTheMessage()
    {
        // 1 << 20 is 1048576 letters after the scheme.
        const QString address = "file:///" + QString(1 << 20, u'a');
        const WebAddress checked = checkedWebAddress(address);
        QVERIFY(checked.url.isEmpty());
        // The limit of 400 characters covers the whole message, its wording included.
        QVERIFY2(checked.refusal.size() < 400, qPrintable(QString::number(checked.refusal.size())));
    }

    void productLinks_data()
    {
        QTest::addColumn<QByteArray>("settings"); // null: no file
        QTest::addColumn<QStringList>("links");
        const QStringList defaults{kDefaultProductWebsite, kDefaultSupportEmail, kDefaultFeedbackEmail};
        QTest::newRow("no file") << QByteArray() << defaults;
        QTest::newRow("other sections only") << QByteArray("[DISPLAY OPTION]\nGRIDFONTSIZE=10\n") << defaults;
        // A value of blanks only counts as empty, and FEEDBACKEMAIL is missing altogether; all
        // three fall back to their defaults.
        QTest::newRow("empty values count as missing")
            << QByteArray("[PRODUCT LINKS]\nWEBSITE=\nSUPPORTEMAIL=  \n") << defaults;
        QTest::newRow("all three, any letter case")
            << QByteArray("[product links]\nwebsite=https://a.example\nSupportEmail=help@a.example\n"
                          "FEEDBACKEMAIL=ideas@a.example\n")
            << QStringList{"https://a.example", "help@a.example", "ideas@a.example"};
    }
    void productLinks()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, links);
        QTemporaryDir dir;
        // The settings path is shared state of the process, so each row points it to its own
        // folder before productLinks reads it.
        shared().SettingsFile = dir.filePath(QStringLiteral("VLM.ini"));
        // Only a null array means no file; an empty one that is not null would create an empty
        // file.
        if (!settings.isNull()) {
            QFile f(shared().SettingsFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(settings);
        }
        // The namespace is needed because the bare name would find this test method instead.
        const ProductLinks p = vlm::productLinks();
        QCOMPARE(QStringList({p.website, p.supportEmail, p.feedbackEmail}), links);
    }
};

QTEST_GUILESS_MAIN(TestDesktopLinks)
#include "tst_desktoplinks.moc"
