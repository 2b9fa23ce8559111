// Search keys and the composed full name: the key routine on a table of texts and modes, the
// name composition, and the keys written into a card row being saved.

#include "cards/SearchKeys.h"
#include "foundation/DataSet.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vlm;
using vlm::test::TestDb;

// Runs a key-making function, a name-composing function and the routine that writes both results
// into a card row. The first two are checked on plain strings; the third goes through a database
// row: source fields are set on an edited or appended card, the keys are filled in, the row is
// posted, and the stored columns are read back with SQL. Functions ending in _data supply the
// table for the test of the same name, which runs once per row and fetches its columns by name, so
// column names and QFETCH names must agree.
class TestSearchKeys : public QObject {
    Q_OBJECT
private slots:
    void makeSearchKey_data();
    void makeSearchKey();
    void composeFullName_data();
    void composeFullName();
    void fillSearchKeys_data();
    void fillSearchKeys();
    void fillSearchKeysOnNewCard();
};

void TestSearchKeys::makeSearchKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");
    auto row = [](const char* name, const QString& text, const QString& mode, const QString& key) {
        QTest::newRow(name) << text << mode << key;
    };

    // Worked examples: the joined source fields of a card.
    row("name", QString("Mary-Ann") + "O'Neil" + "M2", "SN", "MaryAnnONeilM");
    // Under SN blanks, punctuation and ASCII digits all go, so "(No.2)" leaves "No". The two names
    // are joined with nothing between them, and a search can match across the seam.
    row("company", QString("ACME") + "Acme Tools Co., Ltd. (No.2)", "SN", "ACMEAcmeToolsCoLtdNo");
    row("address", "Room 5, 12 High St.", "SN", "RoomHighSt");
    // Mode S keeps digits: the first number gives 15550102030, the second 5550199, and the key is
    // the two run together.
    row("telephones", QString("+1 (555) 010-2030") + "555 0199", "S", "155501020305550199");

    // Only characters of the removed classes leave nothing.
    row("only punctuation S", " (-) ./ ", "S", "");
    row("punctuation and digits SN", "12 - 34 / (56)", "SN", "");
    // The blank and the 32 ASCII punctuation signs make up the whole removed class of mode S.
    row("all 33 characters S", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "S", "");
    row("empty text", "", "SN", "");
    row("S keeps digits", "12 - 34", "S", "1234");
    // Mode N takes out the digits 1 and 2 alone; the hyphen, the blank and the period stay.
    row("N keeps punctuation", "A-1 b.2", "N", "A- b.");

    // Letter case survives, and other scripts, controls and non-ASCII signs are kept.
    row("upper case kept", "ACME", "SN", "ACME");
    row("lower case kept", "acme", "SN", "acme");
    row("accented letters", "Jürgen Müller-Lüdenscheidt", "SN", "JürgenMüllerLüdenscheidt");
    row("other scripts", "株式会社 Ωmega 3", "SN", "株式会社Ωmega");
    // Line breaks and tabs are not blanks here. "Room 5\n12 High St." loses 5, 12, the blanks and
    // the period but keeps its break, giving "Room\nHighSt".
    row("tab and line breaks", "Room 5\n12 High St.\r\n\tBack", "SN", "Room\nHighSt\r\n\tBack");
    row("full-width signs kept", "ＡＣＭＥ，Ｌｔｄ．（１）", "SN", "ＡＣＭＥ，Ｌｔｄ．（１）");
    // The Arabic-Indic three stays while the ASCII 1 and 2 go, so a general Unicode digit test
    // would give the wrong key.
    row("non-ASCII digits kept", "٣12", "N", "٣");
    const QString delAndNoBreakSpace = QString("a") + QChar(0x7f) + "b" + QChar(0xa0) + "c";
    row("DEL and no-break space kept", delAndNoBreakSpace, "S", delAndNoBreakSpace);
    row("e-mail", "mary.ann_o-neil@ex-ample.com", "S", "maryannoneilexamplecom");
    row("web site", "http://www.acme-tools.com/~sales", "S", "httpwwwacmetoolscomsales");

    // The mode is trimmed of blanks and upper-cased; anything else leaves the text alone.
    row("mode sn with blanks", "Room 5, 12 High St.", " sn ", "RoomHighSt");
    row("mode Sn", "M2 x", "Sn", "Mx");
    row("mode s", "a b-1", "s", "ab1");
    // The mode is trimmed to N, so the 1 goes, but the blank and hyphen inside the text stay.
    row("mode n with blank", "a b-1", "n ", "a b-");
    // The order of the letters counts: NS is not read as SN, and the text comes back unchanged.
    row("mode NS unknown", "a b-1", "NS", "a b-1");
    row("mode empty", "a b-1", "", "a b-1");
    row("mode X", "a b-1", "X", "a b-1");
}

void TestSearchKeys::makeSearchKey()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QCOMPARE(MakeSearchKey(text, mode), key);
}

void TestSearchKeys::composeFullName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("fullName");
    auto row = [](const char* name, const QString& first, const QString& last, const QString& fullName) {
        QTest::newRow(name) << first << last << fullName;
    };
    row("first only", "Ann", "", "Ann");
    row("last only", "", "Lee", "Lee");
    // Trimming applies to the ends of the joined name, not to each part: "Ann " plus the joining
    // blank plus "Lee" has two blanks in the middle.
    row("trailing blank of first name stays inside", "Ann ", "Lee", "Ann  Lee");
    // With no names the joining blank must not survive, or an empty card would get a full name of
    // one blank.
    row("both empty", "", "", "");
    row("controls at the ends", "\t Ann", "Lee\r\n", "Ann Lee");
    row("controls inside stay", "Ann\t", "Lee", "Ann\t Lee");
    row("punctuation stays", "Mary-Ann", "O'Neil", "Mary-Ann O'Neil");
    row("Chinese: family name first, no blank", QString::fromUtf8("小明"), QString::fromUtf8("王"),
        QString::fromUtf8("王小明"));
    // Unlike the Latin rows, blanks next to the join disappear here, and the family name comes
    // first.
    row("Japanese", QString::fromUtf8("太郎 "), QString::fromUtf8(" 山田"), QString::fromUtf8("山田太郎"));
    row("Japanese in kana", QString::fromUtf8("ゆき"), QString::fromUtf8("スズキ"), QString::fromUtf8("スズキゆき"));
    row("Korean", QString::fromUtf8("민준"), QString::fromUtf8("김"), QString::fromUtf8("김민준"));
    row("only a family name in Han", "", QString::fromUtf8("李"), QString::fromUtf8("李"));
}

void TestSearchKeys::composeFullName()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, fullName);
    // The vlm:: is needed: inside this class the plain name finds the test method of the same name
    // first. The same holds for fillSearchKeys below.
    QCOMPARE(vlm::composeFullName(first, last), fullName);
}

namespace {
// Fields the test sets before filling the keys. A field absent from a row's source map is set to
// null, because QVariantMap::value returns an invalid QVariant for a missing key.
const QStringList kSourceFields{"Firstname", "LastName", "NickName", "CompanyName0", "CompanyName1", "CompanyADD0",
    "Tel0", "Tel1", "Fax0", "Fax1", "Email0", "Email1", "Website"};
// Columns checked after the post, whether or not a row expects a value in them.
const QStringList kWrittenFields{"FullName", "TName", "TCname", "TCAddr", "TTel", "TFax", "TEmail", "Twebsite"};
} // namespace

void TestSearchKeys::fillSearchKeys_data()
{
    // Source field values (null where not given) and the stored results (null where not given).
    QTest::addColumn<QVariantMap>("source");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap fullCard{{"Firstname", "Mary-Ann"}, {"LastName", "O'Neil"}, {"NickName", "M2"},
        {"CompanyName0", "ACME"}, {"CompanyName1", "Acme Tools Co., Ltd. (No.2)"},
        {"CompanyADD0", "Room 5, 12 High St.\nLeeds"}, {"Tel0", "+1 (555) 010-2030"}, {"Tel1", "555 0199"},
        {"Fax0", "+1 555 0100"}, {"Fax1", "x"}, {"Email0", "mary@acme.com"}, {"Email1", "m.o@home.org"},
        {"Website", "www.acme.com/"}};
    // TName joins first name, last name and nickname, so "M2" ends it as "M". TTel and TFax keep
    // their digits, and the letter x of the second fax number stays too.
    const QVariantMap fullCardKeys{{"FullName", "Mary-Ann O'Neil"}, {"TName", "MaryAnnONeilM"},
        {"TCname", "ACMEAcmeToolsCoLtdNo"}, {"TCAddr", "RoomHighSt\nLeeds"}, {"TTel", "155501020305550199"},
        {"TFax", "15550100x"}, {"TEmail", "maryacmecommohomeorg"}, {"Twebsite", "wwwacmecom"}};
    QTest::newRow("full card") << fullCard << fullCardKeys;

    // A missing telephone must not become an empty text, which instr finds inside every key.
    const QVariantMap empties{{"Firstname", ""}, {"Tel0", ""}, {"Website", "  "}};
    QTest::newRow("empty sources give nulls") << empties << QVariantMap{};
    // "12, 3" becomes null because the address key drops digits as well; the telephone fields need
    // punctuation alone to end up empty.
    const QVariantMap punctuation{{"Tel0", "(-)"}, {"Tel1", " / "}, {"CompanyADD0", "12, 3"}};
    QTest::newRow("punctuation only gives null") << punctuation << QVariantMap{};
    QTest::newRow("nickname only: key but no full name")
        << QVariantMap{{"NickName", "Bo"}} << QVariantMap{{"TName", "Bo"}};
    // A null first field must not wipe out the second: "555-1" alone still gives 5551.
    const QVariantMap secondFields{{"LastName", "Lee"}, {"Tel1", "555-1"}, {"Email1", "a@b.c"}};
    const QVariantMap secondFieldKeys{{"FullName", "Lee"}, {"TName", "Lee"}, {"TTel", "5551"}, {"TEmail", "abc"}};
    QTest::newRow("second fields alone") << secondFields << secondFieldKeys;
}

// The card starts with stale keys everywhere: every written column must be recomputed.
void TestSearchKeys::fillSearchKeys()
{
    QFETCH(QVariantMap, source);
    QFETCH(QVariantMap, expected);
    TestDb t;
    Database& db = t.db();
    db.exec("insert into BusinessCard (Card_ID, FullName, TName, TCname, TCAddr, TTel, TFax, TEmail, Twebsite) "
            "values (1, 'old', 'old', 'old', 'old', 'old', 'old', 'old', 'old')");
    // Taken right after the insert, since a later insert would change it.
    const qint64 ids = db.lastInsertId();

    DataSet card(db);
    card.setSql("select * from BusinessCard where Ids=@Ids");
    card.setParam("Ids", ids);
    card.open();
    card.edit();
    for (const QString& field : kSourceFields)
        card.setValue(field, source.value(field));
    // Has to come after the source fields are set and before post, so that the new keys are saved
    // with the row.
    vlm::fillSearchKeys(card);
    card.post();

    for (const QString& field : kWrittenFields) {
        // Reads the table rather than the data set, so the check covers what post stored. A column
        // name cannot be a bound parameter, hence arg for the name and @Ids for the value.
        const QVariant stored
            = db.scalar(QString("select %1 from BusinessCard where Ids=@Ids").arg(field), {{"Ids", ids}});
        // A null also turns into an empty string, so comparing text would not tell null from
        // empty; columns without an expected value are tested with isNull.
        if (expected.contains(field))
            QCOMPARE(stored.toString(), expected.value(field).toString());
        else
            QVERIFY2(stored.isNull(), qPrintable(field + " is not null: '" + stored.toString() + "'"));
    }
}

void TestSearchKeys::fillSearchKeysOnNewCard()
{
    TestDb t;
    Database& db = t.db();
    DataSet card(db);
    // Matches no row but still supplies the columns, which lets append start a new card.
    card.setSql("select * from BusinessCard where 1=0");
    card.open();
    card.append();
    card.setValue("Card_ID", 7);
    // The trailing blank shows the difference between the results: the full name keeps it, giving
    // two blanks, while the name key drops both.
    card.setValue("Firstname", "Ann ");
    card.setValue("LastName", "Lee");
    card.setValue("Tel0", "555 0100");
    vlm::fillSearchKeys(card);
    card.post();

    QCOMPARE(db.scalar("select FullName from BusinessCard where Card_ID=7").toString(), QString("Ann  Lee"));
    QCOMPARE(db.scalar("select TName from BusinessCard where Card_ID=7").toString(), QString("AnnLee"));
    QCOMPARE(db.scalar("select TTel from BusinessCard where Card_ID=7").toString(), QString("5550100"));
    // One count covers five columns: it is 1 just when the new card was stored once and all five
    // keys without a source are null.
    QCOMPARE(db.scalar("select count(*) from BusinessCard where Card_ID=7 and TFax is null and TEmail is null "
                       "and TCname is null and TCAddr is null and Twebsite is null")
                 .toInt(),
        1);
}

QTEST_GUILESS_MAIN(TestSearchKeys)
#include "tst_searchkeys.moc"
