// vCard files: versions 2.1, 3.0 and 4.0 read into the fields of a card (encodings, character
// sets, folding, escapes, photos, birthdays, telephone types), group entries, and cards written
// as 4.0 and 3.0 read back unchanged.

#include "interchange/VCard.h"

#include <QFile>
#include <QTest>
#include "TestPaths.h"

using namespace vlm;

// Needed for the table column of type VCardVersion; it must stand at global scope.
Q_DECLARE_METATYPE(vlm::VCardVersion)

namespace {

// The fields of a card that hold something, as "name=value" lines.
QStringList described(const VCardCard& c)
{
    // The order here is the order of every expected list below. The photo is not among the fields,
    // so tests that care about it compare it themselves.
    const std::pair<const char*, const QString*> fields[] = {
        {"first", &c.firstName},   {"last", &c.lastName},       {"full", &c.fullName},   {"nick", &c.nickName},
        {"company", &c.company},   {"company full", &c.companyFull},
        {"title", &c.title},       {"address", &c.address},     {"postcode", &c.postalCode},
        {"main", &c.companyMainTel}, {"work", &c.businessTel},  {"fax", &c.businessFax}, {"fax2", &c.otherFax},
        {"mobile", &c.mobile},     {"email0", &c.email0},       {"email1", &c.email1},   {"web", &c.website},
        {"notes", &c.notes},       {"msn", &c.msn},             {"icq", &c.icq},         {"aim", &c.aim},
        {"qq", &c.qq},             {"other", &c.other},         {"importance", &c.importance},
        {"source", &c.source},     {"birthday", &c.birthday}};
    QStringList out;
    // Fields that are empty are skipped, so comparing with a full list also proves that nothing
    // landed in a field the list does not name.
    for (const auto& [name, value] : fields)
        if (!value->isEmpty())
            out << QString::fromLatin1(name) + QLatin1Char('=') + *value;
    return out;
}

// For files with a single entry. The QTest macros return without a value and cannot be used in a
// function that returns a card, so a wrong count ends the whole run through qFatal.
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

// Most tests take the same path: parseVCards splits the bytes into contacts, cardFromVCard places
// the lines of one contact in the fields of a card, and described() turns that card into text to
// compare with a table row. The tests near the end go the other way first, writing a card with
// vcardText and reading it back.
class TestVCard : public QObject {
    Q_OBJECT

private slots:
    void versionsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("fields");

        // The =0D=0A inside the street is a line break of the address, while the = at the end of a
        // line only continues it, so "Stoc" and "k" join. TITLE names no character set and its
        // bytes are read as Windows-1252. Its literal is split in two because the f after \xE4
        // would otherwise be taken as another hex digit. The second part of ORG has no field and
        // goes to the notes.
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
                           QString::fromUtf8("company=Café € GmbH"), QString::fromUtf8("company full=Café € GmbH"),
                           QString::fromUtf8("title=Geschäftsführer"),
                           QString::fromUtf8("address=Hauptstraße 5\n2. Stock\nBerlin\nGermany"), "postcode=10115",
                           "work=+49 30 1234", "fax=+49 30 1235", "email0=j@example.de", "notes=Department: Vertrieb"};
        QTest::newRow("2.1 quoted-printable in UTF-8")
            << QByteArray("BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94=B0;=E5=A4=AA=E9=83=8E\n"
                          "TEL;CELL:090-1234-5678\nEND:VCARD\n")
            << QStringList{QString::fromUtf8("first=太郎"), QString::fromUtf8("last=山田"), "mobile=090-1234-5678"};
        // A fold loses its line break and one blank or tab, so "com" and "ma" give "comma". The
        // work address fills the field although the home address comes first; that one moves to
        // the notes, as do the department and the third e-mail address. The home telephone takes
        // the main number, which is free, and the fax without a place becomes the second fax.
        QTest::newRow("3.0 folded and escaped")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nNICKNAME:Annie\r\n"
                          "ORG:Smith\\, Jones \\; Co.;Sales\r\nNOTE:first line\\nsecond, with a com\r\n ma and a fo\r\n\tld\r\n"
                          "ADR;TYPE=HOME:;;Home St 1;Town;;11111;\r\nADR;TYPE=WORK,POSTAL:;Suite 5;Work St 2;Metro;NY;10001;USA\r\n"
                          "TEL;TYPE=WORK;TYPE=VOICE:555-0100\r\nTEL;TYPE=WORK,FAX:555-0101\r\nTEL;TYPE=FAX:555-0102\r\n"
                          "TEL;TYPE=HOME:555-0103\r\nEMAIL;TYPE=INTERNET:ann@example.com\r\nEMAIL:lee@example.org\r\n"
                          "EMAIL:third@example.net\r\nURL:https://example.com/ann\r\nX-MSN:ann@msn.example\r\n"
                          "X-ICQ:12345\r\nEND:VCARD\r\n")
            << QStringList{"first=Ann", "last=Lee", "full=Ann Lee", "nick=Annie", "company=Smith, Jones ; Co.",
                           "company full=Smith, Jones ; Co.",
                           "address=Suite 5\nWork St 2\nMetro, NY\nUSA", "postcode=10001", "main=555-0103",
                           "work=555-0100", "fax=555-0101", "fax2=555-0102", "email0=ann@example.com",
                           "email1=lee@example.org", "web=https://example.com/ann",
                           "notes=first line\nsecond, with a comma and a fold\nDepartment: Sales\n"
                           "Address (home): Home St 1, Town, 11111\nEmail: third@example.net",
                           "msn=ann@msn.example", "icq=12345"};
        // The tel: scheme is taken off the number and the quoted type list counts as two types.
        // The aim: scheme of IMPP chooses the field, and the birthday without a year is stored
        // under 1604.
        QTest::newRow("4.0 with URIs and a main number")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Bo Chen\nN:Chen;Bo;;;\n"
                          "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+1-555-0100\nTEL;TYPE=main:+1-555-0000\n"
                          "TEL;TYPE=cell:+1-555-0199\nEMAIL;PREF=1:bo@example.com\nIMPP:aim:bochen\n"
                          "TITLE:Buyer\nBDAY:--0412\nEND:VCARD\n")
            << QStringList{"first=Bo", "last=Chen", "full=Bo Chen", "title=Buyer", "main=+1-555-0000",
                           "work=+1-555-0100", "mobile=+1-555-0199", "email0=bo@example.com", "aim=bochen",
                           "birthday=1604-04-12 00:00:00"};
        // A telephone without any type is taken as a work number.
        QTest::newRow("a contact without e-mail")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jo;;;\nFN:Jo Doe\nTEL:555-0111\nEND:VCARD\n")
            << QStringList{"first=Jo", "last=Doe", "full=Jo Doe", "work=555-0111"};
        // Without an N line the formatted name goes whole into the first name; it is not split
        // into parts.
        QTest::newRow("only a formatted name")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nFN:Prof. Kim Park\nEND:VCARD\n")
            << QStringList{"first=Prof. Kim Park", "full=Prof. Kim Park"};
        // An entry for an organisation leaves the person's names empty, even though it has an FN
        // line.
        QTest::newRow("a company entry")
            << QByteArray("BEGIN:VCARD\nVERSION:4.0\nKIND:org\nFN:Acme\nORG:Acme\nEND:VCARD\n")
            << QStringList{"company=Acme", "company full=Acme"};
    }
    void versionsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, fields);
        QCOMPARE(described(onlyCard(file)), fields);
    }

    void severalContactsInOrder()
    {
        // Text before the first BEGIN is skipped and property names may be in lower case. The
        // AGENT holds a complete contact inside the first one, whose own END is the second of the
        // two. The third contact is closed by the end of the file.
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
        // The photo's 322 bytes become 432 characters of base64, enough to spread over several
        // lines in both folded forms below.
        const QByteArray b64 = kPhoto.toBase64();
        QByteArray unindented; // 2.1: lines of base64 without a leading blank, ended by a blank line
        for (qsizetype i = 0; i < b64.size(); i += 60)
            unindented += b64.mid(i, 60) + "\r\n";
        // The value starts on the line after the property. Each piece already ends in a line
        // break, so the extra one makes the blank line that closes the photo; without it the EMAIL
        // line could be taken for more base64.
        QTest::newRow("2.1 base64") << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:P;Q\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n")
                                           + unindented + "\r\nEMAIL:p@example.com\r\nEND:VCARD\r\n";
        QByteArray folded;
        // The first piece follows the colon directly; each later one begins with a line break and
        // the blank that marks a fold.
        for (qsizetype i = 0; i < b64.size(); i += 70)
            folded += (i == 0 ? "" : "\r\n ") + b64.mid(i, 70);
        QTest::newRow("3.0 encoding b") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:P;Q;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:")
                                               + folded + "\r\nEMAIL:p@example.com\r\nEND:VCARD\r\n";
        // Everything stands on one long line. The semicolon and comma belong to the data URI and
        // must not split the value.
        QTest::newRow("4.0 data uri") << QByteArray("BEGIN:VCARD\nVERSION:4.0\nN:P;Q;;;\nPHOTO:data:image/jpeg;base64,")
                                             + b64 + "\nEMAIL:p@example.com\nEND:VCARD\n";
    }
    void photos()
    {
        QFETCH(QByteArray, file);
        const VCardCard card = onlyCard(file);
        // Compared byte for byte, zero bytes included, because described() leaves the photo out.
        QCOMPARE(card.photo, kPhoto);
        QCOMPARE(card.email0, QString("p@example.com")); // the value ended where it should
    }

    void birthdays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stored");
        QTest::newRow("basic") << "BDAY:19850412" << "1985-04-12 00:00:00";
        QTest::newRow("extended") << "BDAY:1985-04-12" << "1985-04-12 00:00:00";
        // Only the day is kept. The time is dropped and the Z moves nothing to another time zone.
        QTest::newRow("with a time") << "BDAY:1985-04-12T10:30:00Z" << "1985-04-12 00:00:00";
        // Without a year: a day of the year that stands for none.
        QTest::newRow("no year, basic") << "BDAY:--0412" << "1604-04-12 00:00:00";
        QTest::newRow("no year, extended") << "BDAY:--04-12" << "1604-04-12 00:00:00";
        QTest::newRow("no year, as a date value") << "BDAY;VALUE=date:--0704" << "1604-07-04 00:00:00";
        // 1604 is a leap year, so a 29 February can be stored under it like any other day.
        QTest::newRow("29 February without a year") << "BDAY:--0229" << "1604-02-29 00:00:00";
        QTest::newRow("year marked unknown") << "BDAY;X-APPLE-OMIT-YEAR=1604:1604-04-12" << "1604-04-12 00:00:00";
        // The parameter names the year that stands for none. Whichever it is, here 1900, the
        // stored year becomes 1604.
        QTest::newRow("another year marked unknown") << "BDAY;X-APPLE-OMIT-YEAR=1900:1900-04-12"
                                                     << "1604-04-12 00:00:00";
    }
    void birthdays()
    {
        QFETCH(QString, line);
        QFETCH(QString, stored);
        const QByteArray file = "BEGIN:VCARD\nVERSION:4.0\nN:B;D;;;\n" + line.toUtf8() + "\nEND:VCARD\n";
        QCOMPARE(onlyCard(file).birthday, stored);
    }

    // A birthday that is not a whole date or a month and day never stops the contact: it is
    // kept as a line of the notes.
    void aBirthdayThatIsNoDateIsKeptInTheNotes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notes");
        QTest::newRow("month 13") << "BDAY:1985-13-01" << "Birthday: 1985-13-01";
        // The day is checked against the calendar even without a year; February has no 30th in a
        // leap year either.
        QTest::newRow("30 February") << "BDAY:--0230" << "Birthday: --0230";
        QTest::newRow("text") << "BDAY;VALUE=text:circa 1800" << "Birthday: circa 1800";
        // A year and a month without a day is not completed to the first of the month.
        QTest::newRow("a month of a year") << "BDAY:1985-04" << "Birthday: 1985-04";
        // The birthday goes on a line of its own after the note, which stays as it was.
        QTest::newRow("after a note") << "NOTE:met in Rome\nBDAY:spring 1970" << "met in Rome\nBirthday: spring 1970";
    }
    void aBirthdayThatIsNoDateIsKeptInTheNotes()
    {
        QFETCH(QString, line);
        QFETCH(QString, notes);
        // The N line has two parts instead of five, which is enough; the last name still arrives.
        const VCardCard card = onlyCard("BEGIN:VCARD\nVERSION:4.0\nN:B;D\n" + line.toUtf8() + "\nEND:VCARD\n");
        QCOMPARE(card.birthday, QString());
        QCOMPARE(card.notes, notes);
        QCOMPARE(card.lastName, QString("B"));
    }

    // Files as phones, servers and mail programs write them (made by make_vcards.py beside them).
    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        // The position in the file, counted from 0 with groups included. In rfc-4.0.vcf entry 1 is
        // a group, so no row here uses it.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("fields");
        const auto u = [](const char* text) { return QString::fromUtf8(text); };

        QTest::newRow("2.1 phone: quoted-printable UTF-8, 2.1 fold, year-less birthday")
            << "phone-2.1.vcf" << 0
            << QStringList{"first=Eleni", "last=Papadopoulos", "full=Eleni Papadopoulos",
                           u("company=Ελληνικά Ναυτιλιακά Α.Ε."), u("company full=Ελληνικά Ναυτιλιακά Α.Ε."),
                           "title=Head of Chartering", "main=+30 210 555 0199", "work=+30 210 555 0100",
                           "fax=+30 210 555 0101", "mobile=+30 694 123 4567", "email0=eleni@example.gr",
                           u("notes=Συνάντηση στην έκθεση, μιλήσαμε για τα νέα πλοία και την παράδοση τον Μάιο."),
                           "birthday=1604-07-04 00:00:00"};
        // The backslashes before the quotes are gone from the note, and the accented letters are
        // decoded by the character set of this contact, not that of its neighbour.
        QTest::newRow("2.1 phone: a contact in ISO-8859-1, an escaped quote")
            << "phone-2.1.vcf" << 1
            << QStringList{u("first=Jürgen"), u("last=Müller"), u("address=Hauptstraße 5\nKöln\nDeutschland"),
                           "postcode=50667", "work=+49 221 1234", "notes=Says \"call before noon\""};
        // Shows where the surplus goes. The home address, the home, second mobile and pager
        // numbers, the third e-mail address and the incomplete birthday each become a labelled
        // line of the notes, so nothing the card has no field for is lost.
        QTest::newRow("3.0 server: folds inside characters, more than the card holds")
            << "server-3.0.vcf" << 0
            << QStringList{u("first=Дмитрий"), u("last=Константинопольский-Преображенский"),
                           u("full=Дмитрий Александрович Константинопольский-Преображенский"),
                           u("company=Северо-Западная судоходная компания"),
                           u("company full=Северо-Западная судоходная компания"),
                           u("address=Невский проспект, 28\nСанкт-Петербург\nРоссия"), "postcode=191186",
                           "main=+7 812 555-01-00", "work=+7 812 555-01-01", "fax=+7 812 555-01-04",
                           "fax2=+7 812 555-01-05", "mobile=+7 921 555-01-02", "email0=dmitry@example.ru",
                           "email1=dima@example.org",
                           u("notes=Department: Отдел международных перевозок\n"
                             "Address (home): улица Рубинштейна, 5, Санкт-Петербург, Россия, 191002\n"
                             "Tel (home): +7 812 555-01-99\nTel (cell): +7 921 555-01-03\n"
                             "Tel (pager): +7 812 555-01-06\nEmail (other): d.k@example.net\nBirthday: 1985-04"),
                           "qq=123456789"};
        // The long dash and the curly apostrophe in the note exist in Windows-1252 but not in
        // ISO-8859-1, so the expected text tells the two apart.
        QTest::newRow("3.0 server: one contact in Windows-1252 among UTF-8")
            << "server-3.0.vcf" << 1
            << QStringList{u("first=François"), u("last=Lévesque"), u("full=François Lévesque"),
                           u("company=Société Générale de Transport"), u("company full=Société Générale de Transport"),
                           "work=+1 514 555 0100",
                           u("notes=Rencontré à Montréal — préfère le français; écrire à l’adresse du siège")};
        // The extension stays attached to the work number as the file writes it; only the scheme
        // in front is removed.
        QTest::newRow("4.0: quoted type lists, a preferred number")
            << "rfc-4.0.vcf" << 0
            << QStringList{"first=Simon", "last=Perreault", "full=Simon Perreault", "company=Viagenie",
                           "company full=Viagenie", "address=Suite D2-630\n2875 Laurier\nQuebec, QC\nCanada",
                           "postcode=G1V 2M2", "work=+1-418-656-9254;ext=102", "fax=+1-418-656-9255",
                           "mobile=+1-418-262-6501", "email0=simon.perreault@viagenie.ca", "web=http://nomis80.org",
                           "birthday=1604-02-03 00:00:00"};
        QTest::newRow("4.0: a text birthday") << "rfc-4.0.vcf" << 2
                                              << QStringList{"first=Old", "last=Master", "full=Old Master",
                                                             "notes=Birthday: circa 1800"};
        QTest::newRow("4.0: Chinese, a mobile in a quoted list")
            << "rfc-4.0.vcf" << 3
            << QStringList{u("first=小明"), u("last=王"), u("full=王小明"), "mobile=+86 138 0000 0000"};
        // A home fax takes the second fax field even while the business fax is empty.
        QTest::newRow("4.0: a home fax") << "rfc-4.0.vcf" << 4
                                         << QStringList{u("first=太郎"), u("last=山田"), "fax2=+81 3 0000 0001"};
        // First and last name come from N and the full name from FN, so the addition in brackets
        // stays in the full name only.
        QTest::newRow("4.0: FN kept as written") << "rfc-4.0.vcf" << 5
                                                 << QStringList{u("first=민준"), u("last=김"),
                                                                u("full=김민준 (Minjun Kim)")};
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, entry);
        QFETCH(QStringList, fields);
        QFile f(vlm::test::sourceDir() + QStringLiteral("/tests/fixtures/interchange/vcard/") + file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QList<VCardContact> contacts = parseVCards(f.readAll());
        // Guards the at() below, which must not be called with an index past the end.
        QVERIFY(entry < contacts.size());
        QCOMPARE(described(cardFromVCard(contacts.at(entry))), fields);
    }

    void groupsInTheFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<bool>>("groups");
        // One flag for each contact in file order, so the lengths also fix how many contacts each
        // file holds: two, three and six.
        QTest::newRow("2.1") << "phone-2.1.vcf" << QList<bool>{false, false};
        QTest::newRow("3.0") << "server-3.0.vcf" << QList<bool>{false, false, true};
        QTest::newRow("4.0") << "rfc-4.0.vcf" << QList<bool>{false, true, false, false, false, false};
    }
    void groupsInTheFiles()
    {
        QFETCH(QString, file);
        QFETCH(QList<bool>, groups);
        QFile f(vlm::test::sourceDir() + QStringLiteral("/tests/fixtures/interchange/vcard/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<bool> found;
        // Groups stay in the list that parseVCards returns and are only marked. Code that wants
        // persons alone has to ask isGroup() itself.
        for (const VCardContact& c : parseVCards(f.readAll()))
            found << c.isGroup();
        QCOMPARE(found, groups);
    }

    // Unfolding and escapes by version; the character set line by line.
    void linesAndCharacters_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("note");
        const QByteArray begin21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:X;Y\r\n";
        const QByteArray begin3 = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:X;Y;;;\r\n";
        // Version 2.1 removes the line break alone, so the blank or tab that starts the next line
        // is part of the text.
        QTest::newRow("2.1 keeps the blank at a fold") << begin21 + "NOTE:Hello\r\n World\r\nEND:VCARD\r\n"
                                                       << "Hello World";
        QTest::newRow("2.1 keeps a tab at a fold") << begin21 + "NOTE:Hello\r\n\tWorld\r\nEND:VCARD\r\n"
                                                   << "Hello\tWorld";
        // From version 3.0 on, one blank goes with the line break. Of the two here the second
        // remains and separates the words; with a single one, as in the next row, the halves of a
        // word join.
        QTest::newRow("3.0 drops one blank") << begin3 + "NOTE:Hello\r\n  World\r\nEND:VCARD\r\n" << "Hello World";
        QTest::newRow("3.0 joins a word") << begin3 + "NOTE:Hel\r\n lo\r\nEND:VCARD\r\n" << "Hello";
        QTest::newRow("an escaped quote") << begin3 + "NOTE:a \\\"quoted\\\" word\r\nEND:VCARD\r\n"
                                          << "a \"quoted\" word";
        // The two bytes of é, C3 and A9, stand on either side of a fold, and the character after
        // it is cut as well. Lines must be joined as bytes before they are decoded; decoding first
        // would spoil both.
        QTest::newRow("a fold inside a character")
            << begin3 + "NOTE:caf\xC3\r\n \xA9 \xE6\x97\r\n \xA5\r\nEND:VCARD\r\n" << QString::fromUtf8("café 日");
        // The CHARSET parameter holds for its own line only. The TITLE that follows is in UTF-8.
        QTest::newRow("the line's own character set")
            << begin3 + "NOTE;CHARSET=ISO-8859-7:\xE1\xE2\xE3\r\nTITLE:\xC3\xA9\r\nEND:VCARD\r\n"
            << QString::fromUtf8("αβγ");
        // The bytes EF and 80 are not valid UTF-8 where they stand, so this line is read as
        // Windows-1252, giving ï and €. The contact before it must still be read as UTF-8.
        QTest::newRow("a Windows-1252 line among UTF-8 lines")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xC3\x89ric;Z;;;\r\nEND:VCARD\r\n" + begin3
                   + "NOTE:na\xEFve \x80 5\r\nEND:VCARD\r\n"
            << QString::fromUtf8("naïve € 5");
    }
    void linesAndCharacters()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, note);
        const QList<VCardContact> contacts = parseVCards(file);
        // The contact under test is the last one, whether or not another stands before it.
        QCOMPARE(cardFromVCard(contacts.back()).notes, note);
        if (contacts.size() > 1) // the UTF-8 contact is not garbled by its neighbour
            QCOMPARE(cardFromVCard(contacts.front()).lastName, QString::fromUtf8("Éric"));
    }

    // Telephones go to the places of their kind; what finds none is kept in the notes.
    void telephonePlaces_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("fields");
        // The comma inside the quotes separates two types. Read as a single type "cell,voice", the
        // number would not be known as a mobile.
        QTest::newRow("quoted cell list") << QByteArray("TEL;TYPE=\"cell,voice\":1\nTEL;TYPE=\"work,fax\":2\n")
                                          << QStringList{"fax=2", "mobile=1"};
        QTest::newRow("quoted values one by one") << QByteArray("TEL;TYPE=\"work\",\"voice\":1\nTEL;TYPE=\"cell\":2\n")
                                                  << QStringList{"work=1", "mobile=2"};
        // The preferred number 4 takes the work field and the other work number, 3, moves to the
        // main number. That leaves no place for the home numbers, which go to the notes although
        // they come first in the file.
        QTest::newRow("a home number never pushes out a preferred work number")
            << QByteArray("TEL;TYPE=home:1\nTEL;TYPE=home:2\nTEL;TYPE=work:3\nTEL;TYPE=work,pref:4\n")
            << QStringList{"main=3", "work=4", "notes=Tel (home): 1\nTel (home): 2"};
        // The PREF parameter of version 4.0 has the same effect as the type "pref": 2 goes ahead
        // of 1, which becomes the main number.
        QTest::newRow("PREF parameter") << QByteArray("TEL;TYPE=work:1\nTEL;TYPE=work;PREF=1:2\n")
                                        << QStringList{"main=1", "work=2"};
        // A fax without a place goes to the second fax field first, the next one to the business
        // fax, and the third to the notes.
        QTest::newRow("a third fax") << QByteArray("TEL;TYPE=fax:1\nTEL;TYPE=fax:2\nTEL;TYPE=fax:3\n")
                                     << QStringList{"fax=2", "fax2=1", "notes=Tel (fax): 3"};
        // After the preferred address the rest follow in file order, so the home address a@x comes
        // before the work address b@x, which goes to the notes with its type.
        QTest::newRow("preferred e-mail first, the third kept")
            << QByteArray("EMAIL;TYPE=home:a@x\nEMAIL;TYPE=work:b@x\nEMAIL;TYPE=work,pref:c@x\n")
            << QStringList{"email0=c@x", "email1=a@x", "notes=Email (work): b@x"};
        QTest::newRow("QQ and a second web site") << QByteArray("X-QQ:10001\nURL:https://a.example\nURL;TYPE=home:https://b.example\n")
                                                  << QStringList{"web=https://a.example", "notes=Web (home): https://b.example",
                                                                 "qq=10001"};
    }
    void telephonePlaces()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, fields);
        // These contacts have neither N nor FN and are still read. Each set of lines ends in a
        // line break, so END stands on a line of its own.
        QCOMPARE(described(onlyCard("BEGIN:VCARD\nVERSION:4.0\n" + lines + "END:VCARD\n")), fields);
    }

    void groupEntries_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("group");
        QTest::newRow("kind group") << QByteArray("KIND:group\nFN:Team\n") << true;
        QTest::newRow("apple group") << QByteArray("X-ADDRESSBOOKSERVER-KIND:group\nFN:Team\n") << true;
        // A MEMBER line is enough to make the entry a group, without any line that states its
        // kind.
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
        // A file without a contact throws instead of giving an empty list, which is why other
        // tests can take front() or back() of the result directly.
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
        // The values that follow hold the characters with a meaning in the format: semicolon,
        // comma, backslash and line break. One that is not escaped on writing, or not restored on
        // reading, splits or changes its field.
        card.lastName = QStringLiteral("O'Neil; Jr.");
        card.nickName = QStringLiteral("Z, the first");
        card.company = QStringLiteral("Smith\\Jones, Ltd.");
        // With "TITLE:" in front this takes 85 bytes in UTF-8, more than one line may hold, so it
        // has to be folded.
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
        card.birthday = QStringLiteral("1604-02-29 00:00:00"); // 29 February, no year
        // Its 432 base64 characters have to be folded over several lines too.
        card.photo = kPhoto;
        card.fullName = QString::fromUtf8("Zoë O'Neil");
        card.companyFull = QStringLiteral("Smith\\Jones Partners, Limited");
        card.qq = QStringLiteral("10001");
        card.other = QStringLiteral("met; twice, at least");
        card.importance = QStringLiteral("High");
        card.source = QStringLiteral("Trade fair 2024");
        // The second argument is the name written as FN; it comes back below as displayName() and
        // as the full name.
        const QByteArray text = vcardText(card, card.fullName, version);

        // Splitting at the line feed leaves the carriage return on every line and an empty piece
        // after the last one.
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
        // Both sides go through described(), so one comparison covers the 26 text fields and names
        // the first that differs.
        QCOMPARE(described(back), described(card));
        QCOMPARE(back.photo, card.photo);

        // The card above has a birthday without a year; this one checks that a real year is
        // written and read as well.
        card.birthday = QStringLiteral("1985-04-12 00:00:00");
        QCOMPARE(cardFromVCard(parseVCards(vcardText(card, "x", version)).front()).birthday, card.birthday);
        card.birthday = QStringLiteral("--07-04"); // as older versions stored it
        // The one value that does not come back as it was: it means the same day, but is stored in
        // the form with 1604.
        QCOMPARE(cardFromVCard(parseVCards(vcardText(card, "x", version)).front()).birthday,
                 QString("1604-07-04 00:00:00"));
    }

    // Both company names come back: the full one as ORG, the short one beside it; a card with
    // only one of them writes no second.
    void companyNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shortBack");
        QTest::addColumn<QString>("fullBack");
        // The comma in the ORG line is escaped because it would otherwise separate values. The
        // extra line appears only when the short name differs from the full one.
        QTest::newRow("both") << "ACME" << "Acme Corporation, Inc."
                              << QStringList{"ORG:Acme Corporation\\, Inc.", "X-VELMORA-COMPANY-SHORT:ACME"} << "ACME"
                              << "Acme Corporation, Inc.";
        QTest::newRow("the same") << "Acme" << "Acme" << QStringList{"ORG:Acme"} << "Acme" << "Acme";
        // ORG is the only line written, and reading it fills both names, so the empty short name
        // comes back as the full one.
        QTest::newRow("only the full name") << "" << "Acme Corporation" << QStringList{"ORG:Acme Corporation"}
                                            << "Acme Corporation" << "Acme Corporation";
        QTest::newRow("only the short form") << "ACME" << "" << QStringList{"ORG:ACME"} << "ACME" << "ACME";
    }
    void companyNamesRoundTrip()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, fullName);
        QFETCH(QStringList, lines);
        QFETCH(QString, shortBack);
        QFETCH(QString, fullBack);
        VCardCard card;
        card.lastName = "Lee";
        card.company = shortName;
        card.companyFull = fullName;
        // Every name in the table is short enough for one line, so the search below can take whole
        // lines without joining folds.
        const QByteArray text = vcardText(card, "Lee", VCardVersion::V4);
        QStringList written;
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("ORG") || line.startsWith("X-VELMORA-COMPANY"))
                written << QString::fromUtf8(line.trimmed());
        // Comparing the complete list shows that no second company line is written when one name
        // is enough.
        QCOMPARE(written, lines);
        const VCardCard back = onlyCard(text);
        QCOMPARE(back.company, shortBack);
        QCOMPARE(back.companyFull, fullBack);
    }
};

// Runs on a core application without a window system, which is enough for code that works on bytes
// and strings. The .moc include that follows is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestVCard)
#include "tst_vcard.moc"
