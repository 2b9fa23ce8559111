// vCard files: versions 2.1, 3.0 and 4.0 read into the fields of a card (encodings, character
// sets, folding, escapes, photos, birthdays, telephone types), group entries, and cards written
// as 4.0 and 3.0 read back unchanged.

#include "interchange/VCard.h"

#include <QTest>

using namespace vlm;

Q_DECLARE_METATYPE(vlm::VCardVersion)

namespace {

// The fields of a card that hold something, as "name=value" lines.
QStringList described(const VCardCard& c)
{
    const std::pair<const char*, const QString*> fields[] = {
        {"first", &c.firstName},   {"last", &c.lastName},       {"nick", &c.nickName},   {"company", &c.company},
        {"title", &c.title},       {"address", &c.address},     {"postcode", &c.postalCode},
        {"main", &c.companyMainTel}, {"work", &c.businessTel},  {"fax", &c.businessFax}, {"fax2", &c.otherFax},
        {"mobile", &c.mobile},     {"email0", &c.email0},       {"email1", &c.email1},   {"web", &c.website},
        {"notes", &c.notes},       {"msn", &c.msn},             {"icq", &c.icq},         {"aim", &c.aim},
        {"birthday", &c.birthday}};
    QStringList out;
    for (const auto& [name, value] : fields)
        if (!value->isEmpty())
            out << QString::fromLatin1(name) + QLatin1Char('=') + *value;
    return out;
}

VCardCard onlyCard(const QByteArray& file)
{
    const QList<VCardContact> contacts = parseVCards(file);
    if (contacts.size() != 1)
        qFatal("expected one contact, got %d", int(contacts.size()));
    return cardFromVCard(contacts.front());
}

// The start of a JPEG file, enough to tell the bytes came through unchanged.
const QByteArray kPhoto = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20)
                          + QByteArray(300, '\x5A') + QByteArray("\xFF\xD9", 2);

} // namespace

class TestVCard : public QObject {
    Q_OBJECT

private slots:
    void versionsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("2.1 quoted-printable in Windows-1252")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                          "N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\r\n"
                          "ORG;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:Caf=E9 =80 GmbH;Vertrieb\r\n"
                          "TITLE:Gesch\xE4" "ftsf\xFChrer\r\n"
                          "ADR;WORK;ENCODING=QUOTED-PRINTABLE;CHARSET=Windows-1252:;;Hauptstra=DFe 5=0D=0A2. Stoc=\r\n"
                          "k;Berlin;;10115;Germany\r\n"
                          "TEL;WORK;VOICE:+49 30 1234\r\nTEL;WORK;FAX:+49 30 1235\r\n"
                          "EMAIL;PREF;INTERNET:j@example.de\r\nEND:VCARD\r\n")
            << QStringList{QString::fromUtf8("first=Jürgen"), QString::fromUtf8("last=Müller"),
                           QString::fromUtf8("company=Café € GmbH"), QString::fromUtf8("title=Geschäftsführer"),
                           QString::fromUtf8("address=Hauptstraße 5\n2. Stock\nBerlin\nGermany"), "postcode=10115",
                           "work=+49 30 1234", "fax=+49 30 1235", "email0=j@example.de"};
        QTest::newRow("2.1 quoted-printable in UTF-8")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94=B0;=E5=A4=AA=E9=83=8E\n"
                          "TEL;CELL:090-1234-5678\nEND:VCARD\n")
            << QStringList{QString::fromUtf8("first=太郎"), QString::fromUtf8("last=山田"), "mobile=090-1234-5678"};
        QTest::newRow("3.0 folded and escaped")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nNICKNAME:Annie\r\n"
                          "ORG:Smith\\, Jones \\; Co.;Sales\r\nNOTE:first line\\nsecond, with a com\r\n ma and a fo\r\n\tld\r\n"
                          "ADR;TYPE=HOME:;;Home St 1;Town;;11111;\r\nADR;TYPE=WORK,POSTAL:;Suite 5;Work St 2;Metro;NY;10001;USA\r\n"
                          "TEL;TYPE=WORK;TYPE=VOICE:555-0100\r\nTEL;TYPE=WORK,FAX:555-0101\r\nTEL;TYPE=FAX:555-0102\r\n"
                          "TEL;TYPE=HOME:555-0103\r\nEMAIL;TYPE=INTERNET:ann@example.com\r\nEMAIL:lee@example.org\r\n"
                          "EMAIL:third@example.net\r\nURL:https://example.com/ann\r\nX-MSN:ann@msn.example\r\n"
                          "X-ICQ:12345\r\nEND:VCARD\r\n")
            << QStringList{"first=Ann", "last=Lee", "nick=Annie", "company=Smith, Jones ; Co.",
                           "address=Suite 5\nWork St 2\nMetro, NY\nUSA", "postcode=10001", "main=555-0103",
                           "work=555-0100", "fax=555-0101", "fax2=555-0102", "email0=ann@example.com",
                           "email1=lee@example.org", "web=https://example.com/ann",
                           "notes=first line\nsecond, with a comma and a fold", "msn=ann@msn.example", "icq=12345"};
        QTest::newRow("4.0 with URIs and a main number")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Bo Chen\nN:Chen;Bo;;;\n"
                          "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+1-555-0100\nTEL;TYPE=main:+1-555-0000\n"
                          "TEL;TYPE=cell:+1-555-0199\nEMAIL;PREF=1:bo@example.com\nIMPP:aim:bochen\n"
                          "TITLE:Buyer\nBDAY:--0412\nEND:VCARD\n")
            << QStringList{"first=Bo", "last=Chen", "title=Buyer", "main=+1-555-0000", "work=+1-555-0100",
                           "mobile=+1-555-0199", "email0=bo@example.com", "aim=bochen", "birthday=--04-12"};
        QTest::newRow("a contact without e-mail")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jo;;;\nFN:Jo Doe\nTEL:555-0111\nEND:VCARD\n")
            << QStringList{"first=Jo", "last=Doe", "work=555-0111"};
        QTest::newRow("only a formatted name")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Prof. Kim Park\nEND:VCARD\n")
            << QStringList{"first=Prof. Kim Park"};
        QTest::newRow("a company entry")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nKIND:org\nFN:Acme\nORG:Acme\nEND:VCARD\n")
            << QStringList{"company=Acme"};
    }
    void versionsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, fields);
        QCOMPARE(described(onlyCard(file)), fields);
    }

    void severalContactsInOrder()
    {
        const QByteArray file = "junk before\nBEGIN:VCARD\nVERSION:2.1\nN:One;A\nAGENT:\nBEGIN:VCARD\nN:Agent;X\n"
                                "END:VCARD\nEND:VCARD\n\nbegin:vcard\nversion:3.0\nn:Two;B;;;\nend:vcard\n"
                                "BEGIN:VCARD\nVERSION:4.0\nN:Three;C;;;\n"; // the last one has no END line
        const QList<VCardContact> contacts = parseVCards(file);
        QCOMPARE(contacts.size(), 3);
        QStringList names;
        for (const VCardContact& c : contacts)
            names << cardFromVCard(c).lastName;
        QCOMPARE(names, QStringList({"One", "Two", "Three"})); // the embedded agent is not a contact
        QCOMPARE(contacts[1].line, 11);
        QCOMPARE(contacts[0].version, QString("2.1"));
    }

    void photos_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray b64 = kPhoto.toBase64();
        QByteArray unindented; // 2.1: lines of base64 without a leading blank, ended by a blank line
        for (qsizetype i = 0; i < b64.size(); i += 60)
            unindented += b64.mid(i, 60) + "\r\n";
        QTest::newRow("2.1 base64") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:P;Q\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n")
                                           + unindented + "\r\nEMAIL:p@example.com\r\nEND:VCARD\r\n";
        QByteArray folded;
        for (qsizetype i = 0; i < b64.size(); i += 70)
            folded += (i == 0 ? "" : "\r\n ") + b64.mid(i, 70);
        QTest::newRow("3.0 encoding b") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:P;Q;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:")
                                               + folded + "\r\nEMAIL:p@example.com\r\nEND:VCARD\r\n";
        QTest::newRow("4.0 data uri") << QByteArray("BEGIN:VCARD\nVERSION:4.0\nN:P;Q;;;\nPHOTO:data:image/jpeg;base64,")
                                             + b64 + "\nEMAIL:p@example.com\nEND:VCARD\n";
    }
    void photos()
    {
        QFETCH(QByteArray, file);
        const VCardCard card = onlyCard(file);
        QCOMPARE(card.photo, kPhoto);
        QCOMPARE(card.email0, QString("p@example.com")); // the value ended where it should
    }

    void birthdays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stored");
        QTest::newRow("basic") << "BDAY:19850412" << "1985-04-12 00:00:00";
        QTest::newRow("extended") << "BDAY:1985-04-12" << "1985-04-12 00:00:00";
        QTest::newRow("with a time") << "BDAY:1985-04-12T10:30:00Z" << "1985-04-12 00:00:00";
        QTest::newRow("no year, basic") << "BDAY:--0412" << "--04-12";
        QTest::newRow("no year, extended") << "BDAY:--04-12" << "--04-12";
        QTest::newRow("29 February without a year") << "BDAY:--0229" << "--02-29";
        QTest::newRow("year marked unknown") << "BDAY;X-APPLE-OMIT-YEAR=1604:1604-04-12" << "--04-12";
    }
    void birthdays()
    {
        QFETCH(QString, line);
        QFETCH(QString, stored);
        const QByteArray file = "BEGIN:VCARD\nVERSION:4.0\nN:B;D;;;\n" + line.toUtf8() + "\nEND:VCARD\n";
        QCOMPARE(onlyCard(file).birthday, stored);
    }

    void aBirthdayThatIsNoDateIsRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("month 13") << "1985-13-01";
        QTest::newRow("30 February") << "--0230";
        QTest::newRow("text") << "circa 1800";
    }
    void aBirthdayThatIsNoDateIsRefused()
    {
        QFETCH(QString, value);
        const QList<VCardContact> c = parseVCards("BEGIN:VCARD\nN:B;D\nBDAY:" + value.toUtf8() + "\nEND:VCARD\n");
        try {
            cardFromVCard(c.front());
            QFAIL("the birthday was taken");
        } catch (const VCardError& e) {
            QVERIFY(e.reason().contains(value));
        }
    }

    void groupEntries_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("group");
        QTest::newRow("kind group") << QByteArray("KIND:group\nFN:Team\n") << true;
        QTest::newRow("apple group") << QByteArray("X-ADDRESSBOOKSERVER-KIND:group\nFN:Team\n") << true;
        QTest::newRow("members") << QByteArray("FN:Team\nMEMBER:urn:uuid:1234\n") << true;
        QTest::newRow("evolution list") << QByteArray("FN:Team\nX-EVOLUTION-LIST:TRUE\n") << true;
        QTest::newRow("individual") << QByteArray("KIND:individual\nFN:Ann\n") << false;
    }
    void groupEntries()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, group);
        QCOMPARE(parseVCards("BEGIN:VCARD\nVERSION:4.0\n" + lines + "END:VCARD\n").front().isGroup(), group);
    }

    void aFileWithoutContactsIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(VCardError, parseVCards("Name,Company\nAnn,Acme\n"));
        QVERIFY_THROWS_EXCEPTION(VCardError, parseVCards(QByteArray()));
    }

    void writtenCardsReadBackUnchanged_data()
    {
        QTest::addColumn<VCardVersion>("version");
        QTest::newRow("4.0") << VCardVersion::V4;
        QTest::newRow("3.0") << VCardVersion::V3;
    }
    void writtenCardsReadBackUnchanged()
    {
        QFETCH(VCardVersion, version);
        VCardCard card;
        card.firstName = QString::fromUtf8("Zoë");
        card.lastName = QStringLiteral("O'Neil; Jr.");
        card.nickName = QStringLiteral("Z, the first");
        card.company = QStringLiteral("Smith\\Jones, Ltd.");
        card.title = QString::fromUtf8("Directrice générale adjointe chargée des relations internationales 日本語");
        card.address = QStringLiteral("Room 5\n12 High St.");
        card.postalCode = QStringLiteral("AB1 2CD");
        card.companyMainTel = QStringLiteral("+44 20 0000");
        card.businessTel = QStringLiteral("+44 20 0001");
        card.businessFax = QStringLiteral("+44 20 0002");
        card.otherFax = QStringLiteral("+44 20 0003");
        card.mobile = QStringLiteral("+44 7000 000000");
        card.email0 = QStringLiteral("zoe@example.com");
        card.email1 = QStringLiteral("z@example.org");
        card.website = QStringLiteral("https://example.com/a,b");
        card.notes = QStringLiteral("Met at the fair;\nlikes tea, not coffee \\ really");
        card.msn = QStringLiteral("zoe@msn.example");
        card.icq = QStringLiteral("123456");
        card.aim = QStringLiteral("zoeaim");
        card.birthday = QStringLiteral("--02-29");
        card.photo = kPhoto;
        const QByteArray text = vcardText(card, QStringLiteral("Zoë O'Neil"), version);

        for (const QByteArray& line : text.split('\n')) {
            QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() <= 76, line.constData()); // 75 bytes and the carriage return
        }
        QVERIFY(QString::fromUtf8(text).isValidUtf16()); // no character was cut by a fold
        const QList<VCardContact> contacts = parseVCards(text);
        QCOMPARE(contacts.size(), 1);
        QCOMPARE(contacts.front().version, version == VCardVersion::V4 ? QString("4.0") : QString("3.0"));
        QCOMPARE(contacts.front().displayName(), QString::fromUtf8("Zoë O'Neil"));
        const VCardCard back = cardFromVCard(contacts.front());
        QCOMPARE(described(back), described(card));
        QCOMPARE(back.photo, card.photo);

        card.birthday = QStringLiteral("1985-04-12 00:00:00");
        QCOMPARE(cardFromVCard(parseVCards(vcardText(card, "x", version)).front()).birthday, card.birthday);
    }
};

QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
