// Merging cards on a real database: random groups lose no value and double none, and their undo
// gives back the database exactly; the proposal's rules; pictures, later edits, card numbers,
// refusals; kept-separate pairs; groups against the duplicate check; and merges and undos
// killed at random moments, which must leave the file wholly before or wholly after.
//
// The kill test runs this program again as the process that is killed (environment variable
// VLM_MERGE_KILL_CHILD).

#include "cards/SearchKeys.h"
#include "foundation/MergeTables.h"
#include "merge/CardMerge.h"
#include "search/Duplicates.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

#include <csignal>

using namespace vlm;
using vlm::test::TestDb;

namespace {

// A date well before any run of the test, in a form whose text order is its time order. Tests can
// therefore tell an untouched edit date from one written by the clock with a plain string
// comparison, and masked() leaves it as it stands.
const QString kOldDate = QStringLiteral("2020-03-04 05:06:07");

// The defaults go in first and the caller's fields replace them, so a test can give its own Pid,
// RecState or Lastdate. The map's keys keep case, so an override must be spelled exactly as here;
// "pid" would be a second entry and name the column twice in the insert.
qint64 addCard(Database& db, int cardId, const QVariantMap& fields)
{
    QVariantMap params{{"Card_ID", cardId}, {"Pid", 1}, {"RecState", 0}, {"Lastdate", kOldDate}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        params.insert(it.key(), it.value());
    // Search keys as the card editor writes them.
    const SearchKeySource source = searchKeySource([&](const QString& column) {
        // The column asked for may be spelled in another case than the map's key, so the lookup
        // ignores case. A column the card does not have counts as an empty string.
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    });
    // Added after the caller's fields, so the calculated keys win over any a test passes in.
    for (const auto& [column, value] : searchKeyColumnValues(source))
        params.insert(column, value);
    QStringList cols, vals;
    // Names and placeholders come from the same pass over the same map, so they stay in step: an
    // entry Pid gives the column Pid and the placeholder @Pid. Only column names enter the SQL
    // text; the values are bound.
    for (auto it = params.begin(); it != params.end(); ++it) {
        cols << it.key();
        vals << "@" + it.key();
    }
    db.exec(QString("insert into BusinessCard (%1) values (%2)").arg(cols.join(','), vals.join(',')), params);
    // This is the card's Ids, which the other tables refer to. It is not the Card_ID passed in,
    // which is the number shown to the user and may be given away again after a merge.
    return db.lastInsertId();
}

qint64 addNote(Database& db, qint64 card, const QString& memo)
{
    // The memo's bytes are stored a second time as ActiveFile, so a note has binary content too,
    // and dump() shows if a merge or its undo loses it.
    db.exec("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo, ActiveFile) values (@c, @d, 'Call', @m, "
            "@f)",
        {{"c", card}, {"d", kOldDate}, {"m", memo}, {"f", memo.toUtf8()}});
    return db.lastInsertId();
}

// Adds a row without looking for an earlier one. Call it at most once per card, since pictureOf()
// reads a single value and count checks expect one row per picture.
qint64 addPicture(Database& db, qint64 card, const QByteArray& bytes)
{
    db.exec("insert into BcImage (BC_IDs, BcImage) values (@c, @b)", {{"c", card}, {"b", bytes}});
    return db.lastInsertId();
}

// A card without a picture row is expected to give an empty array; the pictures test relies on
// that for its "none" row.
QByteArray pictureOf(Database& db, qint64 card)
{
    return db.scalar("select BcImage from BcImage where BC_IDs=@c", {{"c", card}}).toByteArray();
}

int count(Database& db, const QString& sql, const QVariantMap& params = {})
{
    return db.scalar(sql, params).toInt();
}

QVariant column(Database& db, qint64 card, const QString& name)
{
    // SQLite cannot bind a column name, so it is pasted into the statement. Pass fixed names, not
    // data.
    return db.scalar(QString("select %1 from BusinessCard where Ids=@c").arg(name), {{"c", card}});
}

// Every table's rows in rowid order, every column as an SQL literal (which shows its type).
QStringList dump(Database& db)
{
    QStringList tables;
    {
        // sqlite_sequence is left out because SQLite keeps its AUTOINCREMENT counters there. They
        // do not go back when rows are deleted, so a complete undo would still look like a
        // difference.
        Statement st(db, "select name from sqlite_master where type='table' and name<>'sqlite_sequence' order by name");
        while (st.step())
            tables << st.value(0).toString();
    }
    QStringList out;
    for (const QString& table : tables) {
        QStringList columns;
        Statement info(db, QString("PRAGMA table_info(\"%1\")").arg(table));
        // quote() keeps apart what plain text would blur: NULL, the empty string '', the number 1
        // and the text '1' all print differently, and a blob prints as hex. An undo that turns
        // NULL into '' therefore fails the comparison.
        while (info.step())
            columns << QString("quote(\"%1\")").arg(info.value(1).toString());
        // The rowid is selected as well as used for the order, so a row put back under another
        // rowid counts as a change. A table declared WITHOUT ROWID would make this query fail.
        Statement rows(db, QString("select rowid, %1 from \"%2\" order by rowid").arg(columns.join(", "), table));
        while (rows.step()) {
            // The table's name leads the line, so equal rows of two tables stay distinct and a
            // reported difference says where it lies.
            QStringList values{table};
            for (int i = 0; i < rows.columnCount(); ++i)
                values << rows.value(i).toString();
            out << values.join('|');
        }
    }
    return out;
}

// Date-times written at or after `from` (times the program takes from the clock) as one mark.
QStringList masked(QStringList lines, const QString& from)
{
    // The quotes are part of the pattern, so only a column that holds nothing but a date-time
    // matches. A date inside a longer text stays as it is and is compared exactly.
    static const QRegularExpression stamp("'(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)'");
    for (QString& line : lines) {
        QString out;
        qsizetype last = 0;
        // Rebuilds the line from the pieces between the matches. With from = '2024-05-01
        // 12:00:00', a line holding '2020-03-04 05:06:07' and '2024-05-01 12:00:03' keeps the
        // first and gets '<now>' for the second. The comparison is on text, which works because
        // all parts have a fixed width.
        for (auto it = stamp.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += line.mid(last, m.capturedStart() - last);
            out += m.captured(1) >= from ? QStringLiteral("'<now>'") : m.captured(0);
            last = m.capturedEnd();
        }
        line = out + line.mid(last);
    }
    return lines;
}

// The test's own idea of "the same value".
QString singleKey(const QString& v)
{
    // A value made up only of characters that the key drops has an empty key. The trimmed text
    // stands in for it then, or all such values would count as one.
    const QString k = MakeSearchKey(v, "S").toCaseFolded();
    return k.isEmpty() ? v.trimmed().toCaseFolded() : k;
}

QString kindKey(const QString& label, const QString& v)
{
    // Telephone numbers are equal when their digits are: "(030) 123-45" and "030 12345" both give
    // 03012345. An entry without any digit is compared like an ordinary text instead of as an
    // empty number.
    if (label == "Tel" || label == "Fax" || label == "Mobile") {
        QString digits;
        for (QChar c : v)
            if (c.isDigit())
                digits += c;
        return digits.isEmpty() ? singleKey(v) : digits;
    }
    if (label == "E-mail")
        return v.trimmed().toCaseFolded();
    return singleKey(v);
}

// The values the memo lines of a label carry.
QStringList memoValues(const QString& memo, const QString& label)
{
    // The line "Tel: +49 30 1234567" gives "+49 30 1234567" for the label Tel; the 2 skips the
    // colon and the blank. A memo typed by hand that starts with a label would be counted as well,
    // so the random memos must not begin with one.
    QStringList out;
    for (const QString& line : memo.split('\n'))
        if (line.startsWith(label + ": "))
            out << line.mid(label.size() + 2);
    return out;
}

// The map's keys are lower case, so look columns up with toLower(). A card that no longer exists
// gives an empty map.
QVariantMap rowOf(Database& db, qint64 card)
{
    Statement st(db, "select * from BusinessCard where Ids=@c");
    st.bind("c", card);
    QVariantMap out;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            out.insert(st.columnName(i).toLower(), st.value(i));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Random cards

class CardMaker {
public:
    // The same seed gives the same cards, so a failing round can be run again. Everything is drawn
    // from one stream: adding or moving a draw changes all cards made after it.
    explicit CardMaker(quint32 seed)
        : rng(seed)
    {
    }

    // Changes the look of a number but not its digits, so kindKey() gives the same key for each
    // spelling. Before every digit but the first there is a one in four chance of a separator, and
    // one result in three has its first two characters in brackets: 30123456 may become "(30)
    // 123456".
    QString spelledPhone(const QString& digits)
    {
        QString out;
        for (int i = 0; i < digits.size(); ++i) {
            if (i > 0 && rng.bounded(4) == 0)
                out += QStringList{" ", "-", "/", "."}.at(rng.bounded(4));
            out += digits[i];
        }
        return rng.bounded(3) == 0 ? "(" + out.left(2) + ") " + out.mid(2) : out;
    }
    // Spellings that have to count as one value in a merge: all capitals, all small letters,
    // blanks around it, or unchanged.
    QString anyCase(const QString& s)
    {
        switch (rng.bounded(4)) {
        case 0:
            return s.toUpper();
        case 1:
            return s.toLower();
        case 2:
            return " " + s + " ";
        default:
            return s;
        }
    }
    // The list must not be empty. The result refers into the list, so when the list is a temporary
    // the value has to be copied in the same statement, as the callers do.
    template <typename T>
    const T& pick(const QList<T>& list)
    {
        return list.at(rng.bounded(int(list.size())));
    }
    // The draw runs from 0 to 99, so chance(0) is never true and chance(100) is always true.
    bool chance(int percent) { return rng.bounded(100) < percent; }

    // The pools are small on purpose for the test: in a group of cards the same value turns up
    // often, in several spellings, along with values that differ only slightly. Both equal and
    // conflicting values then occur in most fields.
    QVariantMap card(const QList<int>& categories)
    {
        QVariantMap f;
        auto maybe = [&](const char* column, const QStringList& pool, bool caseVariants = true) {
            if (chance(55))
                f.insert(column, caseVariants ? anyCase(pick(pool)) : pick(pool));
        };
        maybe("Firstname", {"Anna", "Ben", "Chen Li", "Dora"});
        maybe("LastName", {"Meyer", "O'Neil", "ONeil", "Smith"});
        maybe("NickName", {"Bibi", "Doc"});
        maybe("CompanyName0", {"Acme Ltd", "ACME Ltd.", "Other Co Ltd", "Blue Sky"});
        maybe("CompanyName1", {"Acme Trading Limited", "Blue Sky Inc"});
        maybe("TitleID", {"Manager", "Buyer"});
        maybe("CompanyADD0", {"1 Main Street", "1 Main St.", "Hafenweg 3"});
        maybe("Zipcode0", {"10115", "SW1A 1AA"});
        // No case variants here: the check compares the first ten characters of a birthday, and a
        // blank in front would shift them.
        maybe("Birthday", {"1980-01-02 00:00:00", "1975-05-06 00:00:00"}, false);
        maybe("ImportanceLevel", {"High", "Low"});
        maybe("InfoFrom", {"Fair", "Web"});
        maybe("BField0", {"alpha", "beta"});
        maybe("Other", {"other one", "other two"});
        // Some numbers contain others, such as 30123456 in 301234567 and 555 in 4930555. They are
        // still different values, and a merge that compared by containment would lose one of them.
        const QStringList phones{"30123456", "301234567", "4930555", "0800111", "555"};
        for (const char* slot : {"Tel0", "Tel1", "Fax0", "Fax1", "MobileNo"})
            if (chance(45))
                f.insert(slot, spelledPhone(pick(phones)));
        for (const char* slot : {"Email0", "Email1"})
            if (chance(45))
                f.insert(slot, anyCase(pick(QStringList{"anna@example.com", "ben@example.org", "info@acme.test"})));
        maybe("Website", {"www.acme.test", "WWW.ACME.TEST/", "blue.example"});
        maybe("Msn", {"anna_msn", "ben.msn"});
        maybe("ICQ", {"12345", "67890"});
        maybe("QQ", {"qq-1", "qq-2"});
        // The fixed texts repeat across a group and test that equal memos are joined once; the
        // numbered ones are mostly distinct. Each is a single line, which the check of the merged
        // memo depends on.
        if (chance(50))
            f.insert("Memo", pick(QStringList{"Met at the fair", "Prefers e-mail", "Owes us a call",
                                 QString("Memo %1").arg(rng.bounded(1000))}));
        // Replaces the default category of addCard(), so that a group can disagree about its
        // category.
        f.insert("Pid", pick(categories));
        return f;
    }

    // Public because the random test also draws its group sizes, notes, pictures and choices from
    // this stream; one seed fixes the whole run.
    QRandomGenerator rng;
};

// What a card held before the merge. It has to be taken beforehand, since the merged cards' rows
// are gone afterwards.
struct CardSnapshot {
    qint64 ids = 0;
    QVariantMap row;
    QByteArray picture;
    int notes = 0;
};

// The property: after the merge every distinct value of every card is on the survivor once.
void checkNothingLostNothingDoubled(Database& db, const QList<CardSnapshot>& cards, qint64 survivor,
    const QHash<qint64, QString>& captions)
{
    const QVariantMap merged = rowOf(db, survivor);
    const QString memo = merged.value("memo").toString();
    for (const MergeField& f : mergeFields()) {
        // The picture is compared by bytes in the calling test, and neither field takes part in
        // the count of values here.
        if (f.key == "Picture" || f.key == "TargetFlag")
            continue;
        if (f.kind == MergeFieldKind::Memo) {
            for (const CardSnapshot& c : cards) {
                // Whole lines are counted, so "Memo 1" is not found inside "Memo 17". This works
                // for one-line memos only.
                const QString own = c.row.value("memo").toString();
                if (!own.trimmed().isEmpty())
                    QVERIFY2(memo.split('\n').count(own) == 1, qPrintable(own + " in " + memo));
            }
            continue;
        }
        // Decides which values count as one, by the kind of field. A birthday is cut to its date,
        // so "1980-01-02 00:00:00" on a card and "1980-01-02" in a memo line are the same value.
        auto keyOf = [&](const QString& v) {
            if (f.kind == MergeFieldKind::Multi)
                return kindKey(f.label, v);
            if (f.key == "Birthday")
                return v.left(10);
            return singleKey(v);
        };
        // The row holds the category as a number but a memo line names it by its caption, so the
        // number is translated before both are compared.
        auto text = [&](const QVariant& v) {
            return f.key == "Pid" ? captions.value(v.toLongLong()) : v.toString();
        };
        // The distinct values of the whole group, taken over all slots of the field: Tel0 "30-123"
        // on one card and Tel1 "(30) 123" on another make the single key 30123.
        QSet<QString> wanted;
        for (const CardSnapshot& c : cards)
            for (const QString& slot : f.slotColumns)
                if (!c.row.value(slot.toLower()).toString().trimmed().isEmpty())
                    wanted.insert(keyOf(text(c.row.value(slot.toLower()))));
        // A list and not a set, so that a value held twice, in two slots or in a slot and a memo
        // line, is seen.
        QStringList held;
        for (const QString& slot : f.slotColumns)
            if (!merged.value(slot.toLower()).toString().trimmed().isEmpty())
                held << keyOf(text(merged.value(slot.toLower())));
        for (const QString& v : memoValues(memo, f.label))
            held << keyOf(v);
        // Each wanted value must be there exactly once. The comparison after the loop also rejects
        // values that no card of the group had.
        for (const QString& key : wanted)
            QVERIFY2(held.count(key) == 1, qPrintable(f.label + ": " + key + " held " + held.join(", ")));
        QCOMPARE(QSet<QString>(held.begin(), held.end()), wanted);
        QCOMPARE(held.size(), wanted.size());
    }
    // The keys and the full name belong to the merged values.
    const SearchKeySource source = searchKeySource([&](const QString& c) { return merged.value(c.toLower()).toString(); });
    // The search keys are derived columns. If the merge kept the survivor's old ones, searches and
    // the duplicate check would work on values the card no longer has, so they are calculated
    // afresh from the merged row and compared.
    for (const auto& [col, value] : searchKeyColumnValues(source))
        QCOMPARE(merged.value(col.toLower()), value);
}

} // namespace

// QtTest runs the private slots in the order declared, and a slot with a matching _data function
// once for each of its rows. Each run makes its own TestDb, so no test depends on what another
// left behind.
class TestCardMerge : public QObject {
    Q_OBJECT
private slots:
    void schemaAndOlderFilesHaveTheSameTables();
    void randomGroupsLoseNothingAndUndoExactly();
    void survivorChoice_data();
    void survivorChoice();
    void planForTheWindow();
    void trashBoxFollowsTheCategory();
    void equalValues_data();
    void equalValues();
    void pictures_data();
    void pictures();
    void laterEditsKeptOnUndo_data();
    void laterEditsKeptOnUndo();
    void cardNumberGivenAwayIsRenumbered();
    void survivorGoneRefusesUndo_data();
    void survivorGoneRefusesUndo();
    void stalePlanRefusesMerge_data();
    void stalePlanRefusesMerge();
    void keepSeparateSplitsGroupsAndLasts();
    void keptSeparateFollowsTheSurvivor();
    void groupsMatchDuplicateCheck_data();
    void groupsMatchDuplicateCheck();
    void matchedFields_data();
    void matchedFields();
    void killedMergesLeaveBeforeOrAfter();
};

void TestCardMerge::schemaAndOlderFilesHaveTheSameTables()
{
    TestDb t;
    Database& db = t.db();
    // Compares the SQL text that SQLite stores for each table and index. The tables of a new file
    // and those made by ensureMergeTables() must therefore agree to the letter, not just in
    // effect.
    auto schema = [&] {
        QStringList out;
        Statement st(db, "select type, name, sql from sqlite_master where name like 'Merge%' or name like 'Kept%' "
                         "order by name");
        while (st.step())
            out << st.value(0).toString() + "|" + st.value(1).toString() + "|" + st.value(2).toString();
        return out;
    };
    const QStringList made = schema();
    QCOMPARE(made.size(), 12); // six tables, six indexes
    // Dropping a table drops its indexes as well, so afterwards the file looks like one made
    // before merging existed.
    for (const char* table : {"MergeRecord", "MergedCard", "MergedNote", "MergedImage", "MergedPair", "KeptSeparate"})
        db.exec(QString("drop table %1").arg(table));
    QVERIFY(schema().isEmpty());
    ensureMergeTables(db);
    QCOMPARE(schema(), made);
    ensureMergeTables(db); // again on a file that has them
    QCOMPARE(schema(), made);
}

void TestCardMerge::randomGroupsLoseNothingAndUndoExactly()
{
    TestDb t;
    Database& db = t.db();
    QList<int> categories{1};
    // Captions by category number, for the check of memo lines, which name a category and do not
    // number it.
    QHash<qint64, QString> captions{{1, db.scalar("select caption from CardType where id=1").toString()}};
    for (const char* caption : {"Friends", "Suppliers"}) {
        db.exec("insert into CardType (pid, caption, NoteType, Memo) values (1, @c, 0, '')", {{"c", caption}});
        categories << int(db.lastInsertId());
        captions.insert(db.lastInsertId(), caption);
    }
    CardMaker maker(20261218);
    int cardNumber = 1;
    for (int i = 0; i < 30; ++i) // bystanders
        addCard(db, cardNumber++, maker.card(categories));

    for (int round = 0; round < 40; ++round) {
        // The first four rounds have 50 cards. After that every third round has 2 to 50 (2 plus 0
        // to 48) and the others 2 to 9, so small groups are the usual case and large ones still
        // occur.
        const int size = round < 4 ? 50 : 2 + maker.rng.bounded(round % 3 == 0 ? 49 : 8);
        QList<qint64> group;
        Transaction fixture(db);
        for (int i = 0; i < size; ++i) {
            const qint64 ids = addCard(db, cardNumber++, maker.card(categories));
            group << ids;
            // Edit dates of every kind, none and empty ones too (imported cards).
            const QVariant lastdate = maker.pick(QVariantList{QVariant(), QString(""), QString("2019-12-31 23:59:59"),
                QString("2021-06-01 12:00:00"), kOldDate});
            // Written after the insert because addCard() would otherwise leave the same date on
            // every card. The dates count in the choice of the survivor, and the undo has to bring
            // back NULL and '' as different values.
            db.exec("update BusinessCard set Lastdate=@d where Ids=@c", {{"d", lastdate}, {"c", ids}});
            for (int n = maker.rng.bounded(3); n > 0; --n)
                addNote(db, ids, QString("note %1").arg(maker.rng.bounded(100000)));
            if (maker.chance(30)) {
                // 64 to 127 random bytes, which may include zero bytes, so a picture handled as
                // text anywhere would come back changed.
                QByteArray bytes(64 + maker.rng.bounded(64), 0);
                for (char& b : bytes)
                    b = char(maker.rng.bounded(256));
                addPicture(db, ids, bytes);
            }
        }
        fixture.commit();
        // Pairs kept separate with a card outside the group, and inside it.
        if (maker.chance(50))
            keepSeparate(db, {maker.pick(group), maker.rng.bounded(qint64(1), qint64(31))});
        // A merge contradicts such a pair. It must go through all the same, and the undo must give
        // the pair back.
        if (maker.chance(20))
            keepSeparate(db, {group.first(), group.last()});
        QList<CardSnapshot> before;
        int notes = 0;
        for (qint64 ids : group) {
            before.append({ids, rowOf(db, ids), pictureOf(db, ids),
                count(db, "select count(*) from ActiveList where CustId=@c", {{"c", ids}})});
            notes += before.last().notes;
        }
        // Taken after the kept-separate pairs are stored, so they belong to the state that the
        // undo has to restore.
        const QStringList dumpBefore = dump(db);

        MergePlan plan = MergePlan::propose(db, group);
        // The survivor is set before any value is chosen, because its own value leads each list of
        // choices: an index picked earlier could mean another value afterwards.
        if (maker.chance(30))
            plan.setSurvivor(maker.pick(group));
        // Picks a random value for each single-valued field that has one. The values not picked
        // must then turn up in the memo, which the check below finds out.
        if (maker.chance(40))
            for (const MergeField& f : mergeFields())
                if (f.kind == MergeFieldKind::Single && !plan.choices(f.key).isEmpty())
                    plan.choose(f.key, maker.rng.bounded(int(plan.choices(f.key).size())));
        // Survivor, picture and values are read from the plan before the merge runs, so the result
        // is held against what was proposed.
        const qint64 survivor = plan.survivor();
        const qint64 pictureFrom = plan.pictureFrom();
        const QVariantMap proposed = plan.mergedValues();
        const qint64 mergeId = mergeCards(db, plan);

        // The survivor is as the plan showed it, except the edit date.
        const QVariantMap merged = rowOf(db, survivor);
        for (auto it = proposed.begin(); it != proposed.end(); ++it)
            if (it.key().toLower() != "lastdate")
                QVERIFY2(merged.value(it.key().toLower()) == it.value(), qPrintable(it.key()));
        checkNothingLostNothingDoubled(db, before, survivor, captions);
        // A failed QCOMPARE or QVERIFY in a helper returns from the helper only. Without this the
        // test would run on with a merge already known to be wrong.
        if (QTest::currentTestFailed()) {
            qWarning() << "round" << round;
            return;
        }
        QString others;
        for (qint64 ids : group)
            if (ids != survivor)
                others += (others.isEmpty() ? "" : ",") + QString::number(ids);
        // Rows of the cards merged away must be gone from all three tables; a note or picture left
        // behind would belong to no card. A group has at least two cards, so the list is not
        // empty.
        QCOMPARE(count(db, QString("select count(*) from BusinessCard where Ids in (%1)").arg(others)), 0);
        QCOMPARE(count(db, QString("select count(*) from ActiveList where CustId in (%1)").arg(others)), 0);
        QCOMPARE(count(db, QString("select count(*) from BcImage where BC_IDs in (%1)").arg(others)), 0);
        // The notes move to the survivor, so it ends up with the sum of the whole group's.
        QCOMPARE(count(db, "select count(*) from ActiveList where CustId=@c", {{"c", survivor}}), notes);
        // pictureFrom is 0 when no card has a picture. The snapshot is read only when it is not 0,
        // and must then be one of the group's cards.
        const auto snapshot = std::find_if(before.begin(), before.end(), [&](const CardSnapshot& c) { return c.ids == pictureFrom; });
        QCOMPARE(pictureOf(db, survivor), pictureFrom ? snapshot->picture : QByteArray());
        // The duplicate check must not list a card that no longer exists. The survivor may still
        // be listed, since it can resemble a bystander.
        const QList<qint64> listed = *findCardsWithDoubles(db, {DuplicateField::Name, DuplicateField::Tel}, false);
        for (qint64 ids : group)
            QVERIFY(ids == survivor || !listed.contains(ids));
        // Each earlier round was undone along with its record, so this is the only merge listed.
        QCOMPARE(pastMerges(db).first().id, mergeId);

        // Nothing was edited and no card number given away since the merge, so the undo has
        // nothing to report.
        const UndoOutcome outcome = undoMerge(db, mergeId);
        QVERIFY(outcome.keptLaterEdits.isEmpty());
        QVERIFY(outcome.renumbered.isEmpty());
        const QStringList dumpAfter = dump(db);
        if (dumpAfter != dumpBefore) {
            // Shows the first differing row only, cut to 400 characters because pictures print as
            // long hex. value() gives an empty string past the end, so lists of different length
            // can be walked together.
            for (int i = 0; i < std::max(dumpAfter.size(), dumpBefore.size()); ++i)
                if (dumpAfter.value(i) != dumpBefore.value(i)) {
                    qWarning() << "round" << round << "before:" << dumpBefore.value(i).left(400);
                    qWarning() << "after: " << dumpAfter.value(i).left(400);
                    break;
                }
        }
        QCOMPARE(dumpAfter, dumpBefore);
    }
}

void TestCardMerge::survivorChoice_data()
{
    // Each row ties on the rule before it to bring out the next: filled fields, then edit date,
    // then card number. In the first row the fullest card has the oldest date, so fill must
    // outweigh date. The expected card is in the middle each time, so picking simply the first or
    // last would fail.
    QTest::addColumn<QList<int>>("filled"); // fields filled per card
    QTest::addColumn<QStringList>("lastdates");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("survivor"); // index
    QTest::newRow("most filled") << QList<int>{2, 5, 3} << QStringList{"2021-01-01 00:00:00", "2020-01-01 00:00:00", "2022-01-01 00:00:00"}
                                 << QList<int>{1, 2, 3} << 1;
    QTest::newRow("equal fill: newest edit") << QList<int>{3, 3, 3}
                                             << QStringList{"2021-01-01 00:00:00", "2023-05-01 10:00:00", "2023-05-01 09:59:59"}
                                             << QList<int>{1, 2, 3} << 1;
    QTest::newRow("equal fill and date: lowest number") << QList<int>{3, 3, 3}
                                                        << QStringList{"2021-01-01 00:00:00", "2021-01-01 00:00:00", "2021-01-01 00:00:00"}
                                                        << QList<int>{30, 7, 12} << 1;
}

void TestCardMerge::survivorChoice()
{
    QFETCH(QList<int>, filled);
    QFETCH(QStringList, lastdates);
    QFETCH(QList<int>, numbers);
    QFETCH(int, survivor);
    TestDb t;
    Database& db = t.db();
    // Six columns, so a row can ask for at most six filled fields. A count of 3 fills Firstname,
    // Tel0 and Email0.
    const QStringList columns{"Firstname", "Tel0", "Email0", "Website", "Other", "BField1"};
    QList<qint64> cards;
    for (int i = 0; i < filled.size(); ++i) {
        QVariantMap f{{"Lastdate", lastdates[i]}};
        for (int c = 0; c < filled[i]; ++c)
            f.insert(columns[c], QString("v%1").arg(c));
        cards << addCard(db, numbers[i], f);
    }
    const MergePlan plan = MergePlan::propose(db, cards);
    QCOMPARE(plan.survivor(), cards[survivor]);
    // Choosing the survivor must not reorder the cards, as the caller's order is the one shown.
    QCOMPARE(plan.cards(), cards);
}

// What the window reads from a plan, and the list of past merges.
void TestCardMerge::planForTheWindow()
{
    TestDb t;
    Database& db = t.db();
    db.exec("insert into CardType (pid, caption, NoteType, Memo) values (1, 'Friends', 0, '')");
    const int friends = int(db.lastInsertId());
    const qint64 a = addCard(db, 7, {{"Firstname", "Anna"}, {"LastName", "Meyer"}, {"Tel0", "1"}, {"Tel1", "2"},
        {"CompanyName0", "Acme"}, {"Pid", friends}});
    const qint64 b = addCard(db, 8, {{"Firstname", "ANNA"}, {"LastName", "Meyer"}, {"CompanyName0", "Other Co"}});
    const qint64 c = addCard(db, 9, {{"Firstname", "Anne"}, {"CompanyName0", "acme"}});
    // The card a is passed twice and last: the repeat is dropped, the order is kept, and a is
    // still the survivor as the fullest card.
    MergePlan plan = MergePlan::propose(db, {b, c, a, a});
    QCOMPARE(plan.cards(), (QList<qint64>{b, c, a}));
    QCOMPARE(plan.survivor(), a);
    QCOMPARE(plan.cardHeading(a), QString("7 Anna Meyer"));
    QCOMPARE(plan.shownValue(a, "Tel0"), QString("1; 2"));
    QCOMPARE(plan.shownValue(a, "Pid"), QString("Friends"));
    // The survivor's value comes first. "ANNA" counts as the same name and adds no choice, while
    // "Anne" does.
    QCOMPARE(plan.choices("Firstname"), (QStringList{"Anna", "Anne"}));
    QCOMPARE(plan.choices("CompanyName0"), (QStringList{"Acme", "Other Co"}));
    // Index 0 is the survivor's own value here; -1 means that no card of the plan has a value for
    // the field.
    QCOMPARE(plan.chosen("CompanyName0"), 0);
    QCOMPARE(plan.chosen("NickName"), -1);
    plan.choose("CompanyName0", 1);
    QCOMPARE(plan.mergedValues().value("CompanyName0"), QVariant("Other Co"));
    const QString root = db.scalar("select caption from CardType where id=1").toString();
    // Values that find no place on the card become memo lines. Choosing "Other Co" pushes the
    // survivor's "Acme" out, and the category line is there because b and c are in the root
    // category while a is under Friends.
    QCOMPARE(plan.memoLines(), (QStringList{"First Name: Anne", "Company: Acme", "Category: " + root}));
    // The search key follows the chosen company and not the survivor's original one.
    QCOMPARE(plan.mergedValues().value("TCname"), QVariant("OtherCo"));

    QVERIFY(!plan.takeOut(a)); // the survivor
    QVERIFY(plan.takeOut(c));
    // A plan needs two cards, so with b and a left neither can be taken out: one is the survivor,
    // the other the only card to merge into it.
    QVERIFY(!plan.takeOut(b)); // two cards are left
    QCOMPARE(plan.cards(), (QList<qint64>{b, a}));
    QCOMPARE(plan.chosen("CompanyName0"), 0); // choices start again
    QCOMPARE(plan.choices("Firstname"), QStringList{"Anna"});
    plan.setSurvivor(b);
    // With b as survivor its company moves to the front, so the same index now stands for another
    // value.
    QCOMPARE(plan.choices("CompanyName0"), (QStringList{"Other Co", "Acme"}));

    mergeCards(db, plan);
    const QList<MergeRecordInfo> past = pastMerges(db);
    QCOMPARE(past.size(), 1);
    QCOMPARE(past.first().survivor, b);
    // The survivor keeps its own spelling, "ANNA", although the other card wrote "Anna".
    QCOMPARE(past.first().survivorHeading, QString("8 ANNA Meyer"));
    QCOMPARE(past.first().mergedHeadings, QStringList{"7 Anna Meyer"});
    QVERIFY(qAbs(past.first().when.secsTo(QDateTime::currentDateTime())) < 60);
    // The card a was merged away, so a plan that names it is refused.
    QVERIFY_THROWS_EXCEPTION(DbError, MergePlan::propose(db, {a, b}));
}

// The trash box is a category that marks a card deleted: a merged card taken out of it is live,
// one put into it is marked.
void TestCardMerge::trashBoxFollowsTheCategory()
{
    TestDb t;
    Database& db = t.db();
    const qint64 trashed = addCard(db, 1, {{"Firstname", "Anna"}, {"Tel0", "1"}, {"Pid", 2}, {"RecState", -1}});
    const qint64 live = addCard(db, 2, {{"Firstname", "Anna"}});
    MergePlan plan = MergePlan::propose(db, {trashed, live});
    // The card in the trash box is the survivor because its telephone number makes it the fuller
    // one; being marked deleted does not count against it.
    QCOMPARE(plan.survivor(), trashed);
    // Index 1 is the other card's category. RecState is not chosen separately but has to follow
    // Pid.
    plan.choose("Pid", 1);
    QCOMPARE(plan.mergedValues().value("RecState"), QVariant(0));
    const qint64 id = mergeCards(db, plan);
    QCOMPARE(column(db, trashed, "Pid"), QVariant(1));
    QCOMPARE(column(db, trashed, "RecState"), QVariant(0));
    // Brings both cards back so that the opposite direction starts from the same state.
    undoMerge(db, id);

    plan = MergePlan::propose(db, {trashed, live});
    plan.setSurvivor(live);
    // The survivor is now the live card, so index 1 means the trash box, and the merged card must
    // end up marked with -1.
    plan.choose("Pid", 1);
    mergeCards(db, plan);
    QCOMPARE(column(db, live, "Pid"), QVariant(2));
    QCOMPARE(column(db, live, "RecState"), QVariant(-1));
}

void TestCardMerge::equalValues_data()
{
    QTest::addColumn<QVariantMap>("first"); // the survivor (more filled)
    QTest::addColumn<QVariantMap>("second");
    QTest::addColumn<QVariantMap>("expected"); // columns of the merged card
    QTest::addColumn<QStringList>("lines");
    // Three more filled fields for the first card. The second cards below fill at most two, so the
    // first is the survivor whatever the row tests.
    const QVariantMap filler{{"BField0", "a"}, {"BField1", "b"}, {"BField2", "c"}};
    auto with = [&](QVariantMap m) {
        for (auto it = filler.begin(); it != filler.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    // "(030) 123-45" and "030 12345" have the same digits, so the survivor's spelling stays and
    // only "0301 2" is new; it takes the free slot Tel1.
    QTest::newRow("phones by their digits") << with({{"Tel0", "(030) 123-45"}}) << QVariantMap{{"Tel0", "030 12345"}, {"Tel1", "0301 2"}}
                                            << QVariantMap{{"Tel0", "(030) 123-45"}, {"Tel1", "0301 2"}} << QStringList{};
    // The second address is equal but sits in the other slot. It must be dropped there too, which
    // leaves Email1 NULL.
    QTest::newRow("e-mail without case") << with({{"Email0", "Anna@Example.COM"}}) << QVariantMap{{"Email1", "anna@example.com"}}
                                         << QVariantMap{{"Email0", "Anna@Example.COM"}, {"Email1", QVariant()}} << QStringList{};
    // "2-2-2" is 222, which the survivor has. The third number finds both slots taken and goes on
    // a line of its own below the existing memo.
    QTest::newRow("no free slot goes to the memo")
        << with({{"Tel0", "111"}, {"Tel1", "222"}, {"Memo", "Old friend"}}) << QVariantMap{{"Tel0", "+49 30 1234567"}, {"Tel1", "2-2-2"}}
        << QVariantMap{{"Tel0", "111"}, {"Tel1", "222"}, {"Memo", "Old friend\nTel: +49 30 1234567"}}
        << QStringList{"Tel: +49 30 1234567"};
    // "1 1 1" repeats 111 on the survivor itself. Dropping the repeat frees Tel1 for 333, so no
    // memo line is needed.
    QTest::newRow("a repeat on the survivor frees its slot")
        << with({{"Tel0", "111"}, {"Tel1", "1 1 1"}}) << QVariantMap{{"Tel0", "333"}}
        << QVariantMap{{"Tel0", "111"}, {"Tel1", "333"}} << QStringList{};
    QTest::newRow("names equal in other case and punctuation count as one")
        << with({{"LastName", "O'Neil"}}) << QVariantMap{{"LastName", "ONEIL"}} << QVariantMap{{"LastName", "O'Neil"}}
        << QStringList{};
    QTest::newRow("another company becomes a memo line")
        << with({{"CompanyName0", "Acme Ltd"}}) << QVariantMap{{"CompanyName0", "Other Co Ltd"}}
        << QVariantMap{{"CompanyName0", "Acme Ltd"}, {"Memo", "Company: Other Co Ltd"}} << QStringList{"Company: Other Co Ltd"};
    // The survivor has no memo, so the other's is taken over as it is, without a label in front.
    QTest::newRow("the survivor's empty field takes the other's value")
        << with({}) << QVariantMap{{"TitleID", "Buyer"}, {"Memo", "second memo"}}
        << QVariantMap{{"TitleID", "Buyer"}, {"Memo", "second memo"}} << QStringList{};
    // "FIRST." equals "first" apart from case and punctuation, so the survivor's memo stays alone.
    QTest::newRow("memos joined, equal ones once")
        << with({{"Memo", "first"}}) << QVariantMap{{"Memo", "FIRST."}, {"MobileNo", "0170 1"}}
        << QVariantMap{{"Memo", "first"}, {"MobileNo", "0170 1"}} << QStringList{};
}

void TestCardMerge::equalValues()
{
    QFETCH(QVariantMap, first);
    QFETCH(QVariantMap, second);
    QFETCH(QVariantMap, expected);
    QFETCH(QStringList, lines);
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, first);
    const qint64 b = addCard(db, 2, second);
    // The survivor is passed second, which shows that it is chosen by its filled fields and not by
    // its place in the list.
    const MergePlan plan = MergePlan::propose(db, {b, a});
    QCOMPARE(plan.survivor(), a);
    QCOMPARE(plan.memoLines(), lines);
    mergeCards(db, plan);
    // Checks only the columns a row names; a null value in the table means the column must be
    // empty.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(column(db, a, it.key()), it.value());
    QCOMPARE(count(db, "select count(*) from BusinessCard where Ids=@b", {{"b", b}}), 0);
}

void TestCardMerge::pictures_data()
{
    QTest::addColumn<bool>("survivorHas");
    QTest::addColumn<bool>("otherHas");
    QTest::addColumn<bool>("chooseOther");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("kept"); // rows moved into the record whole
    QTest::newRow("survivor has none: takes the other's") << false << true << false << QByteArray("other") << 0;
    QTest::newRow("survivor keeps its own, the other's kept") << true << true << false << QByteArray("own") << 1;
    // Choosing the other's picture displaces the survivor's own. That one goes into the record,
    // since the undo needs it.
    QTest::newRow("the other's chosen: the own one kept") << true << true << true << QByteArray("other") << 1;
    QTest::newRow("only the survivor has one") << true << false << false << QByteArray("own") << 0;
    QTest::newRow("none") << false << false << false << QByteArray() << 0;
}

void TestCardMerge::pictures()
{
    QFETCH(bool, survivorHas);
    QFETCH(bool, otherHas);
    QFETCH(bool, chooseOther);
    QFETCH(QByteArray, result);
    QFETCH(int, kept);
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {{"Firstname", "Anna"}, {"Tel0", "1"}, {"Tel1", "2"}});
    const qint64 b = addCard(db, 2, {{"Firstname", "Anna"}});
    if (survivorHas)
        addPicture(db, a, "own");
    if (otherHas)
        addPicture(db, b, "other");
    const QStringList before = dump(db);
    MergePlan plan = MergePlan::propose(db, {a, b});
    QCOMPARE(plan.survivor(), a);
    // For a picture the plan shows only that there is one, not its content.
    QCOMPARE(plan.shownValue(b, "Picture"), otherHas ? QString("Yes") : QString());
    if (chooseOther)
        plan.choose("Picture", 1);
    const qint64 id = mergeCards(db, plan);
    QCOMPARE(pictureOf(db, a), result);
    // BcImage holds the chosen picture and no other; one that was not chosen must not stay there.
    QCOMPARE(count(db, "select count(*) from BcImage"), result.isEmpty() ? 0 : 1);
    QCOMPARE(count(db, "select count(*) from MergedImage where Taken=0"), kept);
    undoMerge(db, id);
    // Whichever picture was chosen, the undo has to put each one back on its own card, under its
    // old rowid.
    QCOMPARE(dump(db), before);
}

void TestCardMerge::laterEditsKeptOnUndo_data()
{
    QTest::addColumn<QString>("edit"); // SQL run on the survivor (@s) after the merge
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("checkColumn");
    QTest::addColumn<QVariant>("checkValue");
    // The merge put the other card's number into Tel1. Without a later edit the undo empties that
    // slot again.
    QTest::newRow("nothing edited") << "" << QStringList{} << "Tel1" << QVariant();
    QTest::newRow("a telephone") << "update BusinessCard set Tel1='999' where Ids=@s" << QStringList{"Tel"} << "Tel1"
                                 << QVariant("999");
    // The edit changes LastName but not the search key. The undo has to calculate TName from the
    // values that stay, which gives "AnnaChanged".
    QTest::newRow("name and memo") << "update BusinessCard set LastName='Changed', Memo='new memo' where Ids=@s"
                                   << QStringList{"Last Name", "Memo"} << "TName" << QVariant("AnnaChanged");
    QTest::newRow("moved to the trash box") << "update BusinessCard set Pid=2, RecState=-1 where Ids=@s"
                                            << QStringList{"Category"} << "RecState" << QVariant(-1);
    // An empty column name skips the column check; this row is checked by the picture's bytes
    // instead.
    QTest::newRow("picture replaced") << "update BcImage set BcImage=x'00ff' where BC_IDs=@s" << QStringList{"Picture"}
                                      << "" << QVariant();
}

void TestCardMerge::laterEditsKeptOnUndo()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, kept);
    QFETCH(QString, checkColumn);
    QFETCH(QVariant, checkValue);
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {{"Firstname", "Anna"}, {"LastName", "Meyer"}, {"Tel0", "1"}, {"Email0", "a@x.test"}});
    const qint64 b = addCard(db, 2, {{"Firstname", "anna"}, {"Tel0", "2"}});
    addPicture(db, b, "picture");
    const qint64 id = mergeCards(db, MergePlan::propose(db, {a, b}));
    // Makes sure that the merge really filled Tel1, since the rows about telephones mean nothing
    // otherwise.
    QCOMPARE(column(db, a, "Tel1"), QVariant("2"));
    if (!edit.isEmpty())
        db.exec(edit, {{"s", a}});
    const UndoOutcome outcome = undoMerge(db, id);
    QCOMPARE(outcome.keptLaterEdits, kept);
    // Whatever was edited on the survivor, the other card comes back as it was, with its number
    // and picture.
    QCOMPARE(column(db, b, "Tel0"), QVariant("2"));
    QCOMPARE(pictureOf(db, b), QByteArray("picture"));
    // Compared as text, so NULL equals an empty string and a number equals its digits.
    if (!checkColumn.isEmpty())
        QCOMPARE(column(db, a, checkColumn).toString(), checkValue.toString());
    // With nothing kept, the survivor gets its old edit date back. With an edit kept, the card
    // differs from its old state, so the date must be newer; for a replaced picture the date is
    // not checked.
    if (kept.isEmpty())
        QCOMPARE(column(db, a, "Lastdate"), QVariant(kOldDate));
    else if (!kept.contains("Picture"))
        QVERIFY(column(db, a, "Lastdate").toString() > kOldDate);
    if (kept.contains("Picture"))
        QCOMPARE(pictureOf(db, a), QByteArray::fromHex("00ff"));
    // An undo uses up its record, so the same merge cannot be undone twice.
    QCOMPARE(count(db, "select count(*) from MergeRecord"), 0);
}

void TestCardMerge::cardNumberGivenAwayIsRenumbered()
{
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 5, {{"Firstname", "Anna"}, {"Tel0", "1"}});
    const qint64 b = addCard(db, 6, {{"Firstname", "Anna"}});
    addCard(db, 9, {{"Firstname", "Zed"}});
    const qint64 id = mergeCards(db, MergePlan::propose(db, {a, b}));
    // The merge freed number 6 and this card takes it, so the card that comes back cannot have it
    // again.
    const qint64 newcomer = addCard(db, 6, {{"Firstname", "New"}});
    const UndoOutcome outcome = undoMerge(db, id);
    QCOMPARE(outcome.renumbered.size(), 1);
    // Each entry holds the card's Ids, its old number and its new one. The highest number in use
    // is 9, so the card gets 10.
    QCOMPARE(outcome.renumbered.first(), std::make_tuple(b, qint64(6), qint64(10)));
    QCOMPARE(column(db, b, "Card_ID"), QVariant(10));
    QCOMPARE(column(db, newcomer, "Card_ID"), QVariant(6));
    // Being renumbered does not count as an edit of the card, so its old date comes back.
    QCOMPARE(column(db, b, "Lastdate"), QVariant(kOldDate));
}

void TestCardMerge::survivorGoneRefusesUndo_data()
{
    QTest::addColumn<bool>("mergedAway");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted") << false << "The card this merge kept no longer exists: it was deleted after the merge, so the merge cannot be taken back.";
    QTest::newRow("merged away") << true << "The card this merge kept was merged into another card since. Undo that merge first.";
}

void TestCardMerge::survivorGoneRefusesUndo()
{
    QFETCH(bool, mergedAway);
    QFETCH(QString, message);
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {{"Firstname", "Anna"}, {"Tel0", "1"}});
    const qint64 b = addCard(db, 2, {{"Firstname", "Anna"}});
    // Fuller than the card a, so the second merge makes this one the survivor and removes a, which
    // the first merge had kept.
    const qint64 c = addCard(db, 3, {{"Firstname", "Anna"}, {"Tel0", "1"}, {"Tel1", "2"}, {"Email0", "x@y.z"}});
    const qint64 first = mergeCards(db, MergePlan::propose(db, {a, b}));
    if (mergedAway)
        mergeCards(db, MergePlan::propose(db, {a, c}));
    else
        db.exec("delete from BusinessCard where Ids=@a", {{"a", a}});
    const QStringList before = dump(db);
    // Caught by hand because the message matters here: it must tell the user which of the two
    // cases it is.
    try {
        undoMerge(db, first);
        QFAIL("undo went through");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), message);
    }
    // A refused undo must leave no trace, not even in the record of the merge.
    QCOMPARE(dump(db), before);
}

void TestCardMerge::stalePlanRefusesMerge_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a value") << "update BusinessCard set Tel0='7' where Ids=@b";
    // Even a new edit date alone makes the plan out of date, because it shows that the card was
    // saved after the plan was made.
    QTest::newRow("only the edit date") << "update BusinessCard set Lastdate='2024-01-01 00:00:00' where Ids=@b";
    QTest::newRow("a card deleted") << "delete from BusinessCard where Ids=@b";
    QTest::newRow("a picture added") << "insert into BcImage (BC_IDs, BcImage) values (@b, x'01')";
}

void TestCardMerge::stalePlanRefusesMerge()
{
    QFETCH(QString, change);
    TestDb t;
    Database& db = t.db();
    const qint64 a = addCard(db, 1, {{"Firstname", "Anna"}, {"Tel0", "1"}});
    const qint64 b = addCard(db, 2, {{"Firstname", "Anna"}});
    // Gives the merge something to move, so a refusal that came only after the notes were moved
    // would show in the dump.
    addNote(db, b, "note");
    const MergePlan plan = MergePlan::propose(db, {a, b});
    db.exec(change, {{"b", b}});
    // Taken after the change, because the refusal must keep the change and alter nothing else.
    const QStringList before = dump(db);
    QVERIFY_THROWS_EXCEPTION(DbError, mergeCards(db, plan));
    QCOMPARE(dump(db), before);
}

void TestCardMerge::keepSeparateSplitsGroupsAndLasts()
{
    TestDb t;
    const QString path = t.path();
    qint64 a, b, c, d;
    const DuplicateFields fields{DuplicateField::Tel, DuplicateField::Email};
    {
        // a and b share a telephone number, b and c an e-mail address. a and c share nothing
        // themselves but belong to one group through b.
        Database& db = t.db();
        a = addCard(db, 1, {{"Tel0", "030 111"}});
        b = addCard(db, 2, {{"Tel0", "030-111"}, {"Email0", "b@x.test"}});
        c = addCard(db, 3, {{"Email0", "b@x.test"}});
        d = addCard(db, 4, {{"Email0", "B@X.TEST"}}); // other case: not the same key
        addCard(db, 5, {{"Tel0", "999"}});
        const QList<MergeGroup> groups = *findMergeGroups(db, fields, false);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().cards, (QList<qint64>{a, b, c}));
        QCOMPARE(groups.first().matched, fields);
        keepSeparate(db, {b, a});
        // The pair was passed as b, a and comes back as a, b: the smaller Ids is first, so one
        // pair has one form whatever the order of the call.
        QCOMPARE(keptSeparatePairs(db), (QList<QPair<qint64, qint64>>{{a, b}}));
    }
    // Opens the same file again through a new connection, so the pair must come from the file and
    // not from memory.
    t.db().close();
    Database reopened;
    reopened.open(path, vlm::test::kTestKey);
    QList<MergeGroup> groups = *findMergeGroups(reopened, fields, false);
    QCOMPARE(groups.size(), 1);
    // Cutting the link between a and b leaves a without a partner. Tel then pairs nothing, so it
    // is no longer among the matched fields either.
    QCOMPARE(groups.first().cards, (QList<qint64>{b, c}));
    QCOMPARE(groups.first().matched, DuplicateFields{DuplicateField::Email});
    keepSeparate(reopened, {b, c});
    QVERIFY(findMergeGroups(reopened, fields, false)->isEmpty());
    // Given several cards, this removes each stored pair among them, here a-b and b-c, and the
    // original group is back.
    removeKeepSeparate(reopened, {a, b, c});
    QVERIFY(keptSeparatePairs(reopened).isEmpty());
    QCOMPARE(findMergeGroups(reopened, fields, false)->first().cards, (QList<qint64>{a, b, c}));
    Q_UNUSED(d);
}

// Marked as another person than a card merged away means another person than the survivor.
void TestCardMerge::keptSeparateFollowsTheSurvivor()
{
    TestDb t;
    Database& db = t.db();
    const qint64 s = addCard(db, 1, {{"Firstname", "Anna"}, {"Tel0", "1"}, {"Email0", "a@x.test"}});
    const qint64 a = addCard(db, 2, {{"Firstname", "Anna"}});
    const qint64 c = addCard(db, 3, {{"Firstname", "Anna"}, {"Tel0", "2"}});
    keepSeparate(db, {a, c});
    keepSeparate(db, {a, s}); // contradicted by the merge itself: not passed on
    const DuplicateFields name{DuplicateField::Name};
    // Both pairs with a are cut, which leaves the link between s and c.
    QCOMPARE(findMergeGroups(db, name, false)->first().cards, (QList<qint64>{s, c}));
    const QStringList before = dump(db);
    const qint64 id = mergeCards(db, MergePlan::propose(db, {s, a}));
    // The old pairs stay and s-c is added, taken over from a-c. The old ones are still needed when
    // the undo brings a back.
    QCOMPARE(keptSeparatePairs(db), (QList<QPair<qint64, qint64>>{{s, a}, {s, c}, {a, c}}));
    QVERIFY(findMergeGroups(db, name, false)->isEmpty());
    undoMerge(db, id);
    QCOMPARE(dump(db), before);
}

void TestCardMerge::groupsMatchDuplicateCheck_data()
{
    QTest::addColumn<DuplicateFields>("fields");
    QTest::addColumn<bool>("useAnd");
    QTest::newRow("name OR tel") << DuplicateFields{DuplicateField::Name, DuplicateField::Tel} << false;
    QTest::newRow("name AND company") << DuplicateFields{DuplicateField::Name, DuplicateField::CompanyName} << true;
    QTest::newRow("company, address, email OR")
        << DuplicateFields{DuplicateField::CompanyName, DuplicateField::CompanyAddress, DuplicateField::Email} << false;
    QTest::newRow("tel AND email") << DuplicateFields{DuplicateField::Tel, DuplicateField::Email} << true;
    QTest::newRow("one field") << DuplicateFields{DuplicateField::Email} << false;
}

void TestCardMerge::groupsMatchDuplicateCheck()
{
    QFETCH(DuplicateFields, fields);
    QFETCH(bool, useAnd);
    TestDb t;
    Database& db = t.db();
    // Many small groups: values from larger pools, and some cards copied from earlier ones with
    // a field dropped or a longer company name (a value inside another).
    QRandomGenerator rng(77);
    const QStringList first{"Anna", "Bert", "Carla", "Dieter", "Emil", "Frida", "Gustav", "Hanna", "Ivo", "Jana", "Karl", "Lena"};
    const QStringList last{"Meyer", "Novak", "Olsen", "Petit", "Quist", "Rossi", "Schulz", "Tanaka", "Ueda", "Vogel", "Weber", "Young"};
    QList<QVariantMap> made;
    QList<qint64> all;
    Transaction fixture(db);
    for (int i = 0; i < 250; ++i) {
        QVariantMap f;
        // From the 61st card on, about one in four is a copy of an earlier one. Independent draws
        // rarely agree in two fields, so these copies provide matches for the AND rows.
        if (i >= 60 && rng.bounded(4) == 0) {
            f = made.at(rng.bounded(int(made.size())));
            f.remove(QStringList{"Tel0", "Email0", "CompanyADD0", "Firstname"}.at(rng.bounded(4)));
            // "Company A" becomes "Company A Ltd", so the original is contained in the copy.
            if (f.contains("CompanyName0") && rng.bounded(2) == 0)
                f["CompanyName0"] = f["CompanyName0"].toString() + " Ltd";
        } else {
            auto maybe = [&](const char* column, const QString& value) {
                if (rng.bounded(100) < 40)
                    f.insert(column, value);
            };
            maybe("Firstname", first.at(rng.bounded(int(first.size()))));
            maybe("LastName", last.at(rng.bounded(int(last.size()))));
            maybe("CompanyName0", QString("Company %1").arg(QChar('A' + rng.bounded(26))));
            maybe("CompanyADD0", QString("%1 Street %2").arg(last.at(rng.bounded(int(last.size())))).arg(rng.bounded(9)));
            // 120 possible numbers, from 100000 to 1042361: enough to keep groups small and few
            // enough that some are shared.
            maybe("Tel0", QString::number(100000 + rng.bounded(120) * 7919));
            maybe("Email0", QString("%1@mail%2.test").arg(first.at(rng.bounded(int(first.size())))).arg(rng.bounded(12)));
        }
        made << f;
        all << addCard(db, i + 1, f);
    }
    fixture.commit();
    keepSeparate(db, {all[3], all[10]});
    // Three cards mean three pairs, which is why the list of kept pairs below has four entries.
    keepSeparate(db, {all[20], all[21], all[22]});
    const QList<MergeGroup> groups = *findMergeGroups(db, fields, useAnd);

    // The same cards as the check, when no pair is kept separate ...
    removeKeepSeparate(db, {all[3], all[10]});
    removeKeepSeparate(db, {all[20], all[21], all[22]});
    const QList<MergeGroup> unsplit = *findMergeGroups(db, fields, useAnd);
    QList<qint64> grouped;
    // The duplicate check lists each card once, so equality also proves that no card is in two
    // groups.
    for (const MergeGroup& g : unsplit)
        grouped << g.cards;
    std::sort(grouped.begin(), grouped.end());
    QCOMPARE(grouped, *findCardsWithDoubles(db, fields, useAnd));

    // ... and exactly the connected sets of the pairs the check's condition makes, less the kept ones.
    QHash<qint64, QStringList> values;
    {
        // Reads the same columns the check compares, so the count below works on the stored values
        // and not on the test's input.
        QString sql = "select Ids";
        for (DuplicateField f : fields)
            sql += ", " + duplicateColumn(f);
        Statement st(db, sql + " from BusinessCard");
        while (st.step()) {
            QStringList v;
            for (int i = 1; i < st.columnCount(); ++i)
                v << (st.value(i).isNull() ? QString() : st.value(i).toString());
            values.insert(st.value(0).toLongLong(), v);
        }
    }
    // Smaller Ids first. The loops below form their pairs the same way, since all is in ascending
    // order; a pair the other way round would not be found in the set.
    const QSet<QPair<qint64, qint64>> kept{{all[3], all[10]}, {all[20], all[21]}, {all[20], all[22]}, {all[21], all[22]}};
    QHash<qint64, qint64> root;
    // Follows the links up to the card that stands for its set; a card without an entry stands for
    // itself.
    std::function<qint64(qint64)> find = [&](qint64 x) { return root.value(x, x) == x ? x : find(root.value(x)); };
    // Tries all 31125 pairs of the 250 cards and joins the sets of each pair that matches and is
    // not kept separate. Two cards kept separate can still share a group through a third, as in
    // the program's groups.
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j)
            if (!kept.contains({all[i], all[j]}) && duplicatePairFields(values[all[i]], values[all[j]], fields, useAnd))
                root[find(all[j])] = find(all[i]);
    QHash<qint64, QList<qint64>> components;
    // Walking all in order makes each set ascending, as the groups' card lists are, so the lists
    // can be compared as they are.
    for (qint64 c : all)
        components[find(c)] << c;
    QSet<QList<qint64>> expected;
    for (const QList<qint64>& c : components)
        if (c.size() > 1)
            expected.insert(c);
    QSet<QList<qint64>> found;
    for (const MergeGroup& g : groups) {
        found.insert(g.cards);
        // A group must name at least one field that made it. With AND a pair has to agree in every
        // field, so all of them are named.
        QVERIFY(!g.matched.isEmpty());
        if (useAnd)
            QCOMPARE(g.matched, fields);
    }
    QCOMPARE(found, expected);
    // Two empty results would also be equal; this makes sure that the data really forms groups.
    QVERIFY2(expected.size() >= 4, qPrintable(QString::number(expected.size())));
}

// A field whose cards are linked through an earlier field already still counts as matched
// when it pairs two of them, and only then.
void TestCardMerge::matchedFields_data()
{
    QTest::addColumn<QStringList>("tels"); // of three cards with the same name
    QTest::addColumn<DuplicateFields>("matched");
    const DuplicateFields name{DuplicateField::Name};
    const DuplicateFields both{DuplicateField::Name, DuplicateField::Tel};
    QTest::newRow("a shared number") << QStringList{"030 1", "030-1", ""} << both;
    // 123 is contained in 12345, which the check counts as a match.
    QTest::newRow("a number inside another") << QStringList{"12 3", "12345", ""} << both;
    QTest::newRow("numbers that pair nothing") << QStringList{"111", "222", "333"} << name;
    QTest::newRow("no numbers") << QStringList{"", "", ""} << name;
}

void TestCardMerge::matchedFields()
{
    QFETCH(QStringList, tels);
    QFETCH(DuplicateFields, matched);
    TestDb t;
    Database& db = t.db();
    QList<qint64> cards;
    // An empty entry is stored as NULL, like a field never filled in.
    for (int i = 0; i < 3; ++i)
        cards << addCard(db, i + 1, {{"Firstname", "Anna"}, {"Tel0", tels[i].isEmpty() ? QVariant() : QVariant(tels[i])}});
    addCard(db, 4, {{"Firstname", "Bert"}}); // every card with a number is linked by its name already
    const QList<MergeGroup> groups = *findMergeGroups(db, {DuplicateField::Name, DuplicateField::Tel}, false);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().cards, cards);
    QCOMPARE(groups.first().matched, matched);
}

// ---------------------------------------------------------------------------------------------
// Killed at random moments

namespace {

// One step of the killed program, fixed by its number and the database's state: an undo of a
// past merge, or a merge of some cards.
void killStep(Database& db, int step)
{
    // The seed depends on the step alone: step 0 gives 13, step 1 gives 7932. With the same
    // database the step makes the same choices again, which lets the test repeat it on a copy.
    // Drawing from a global generator here would break that.
    QRandomGenerator rng(quint32(step) * 7919u + 13u);
    const QList<MergeRecordInfo> past = pastMerges(db);
    if (!past.isEmpty() && rng.bounded(3) == 0) {
        try {
            undoMerge(db, past.at(rng.bounded(int(past.size()))).id);
        } catch (const DbError&) {
            // the survivor was merged away since: nothing changes
        }
        return;
    }
    QList<qint64> cards;
    // The order must be fixed, because cards are picked by their position in this list.
    Statement st(db, "select Ids from BusinessCard order by Ids");
    while (st.step())
        cards << st.value(0).toLongLong();
    if (cards.size() < 2)
        return;
    QList<qint64> group;
    // With n cards this gives at most n, and never more than 13: two cards allow only 2, three
    // allow 2 or 3. The loop below needs that bound to find enough different cards and end.
    const int size = 2 + rng.bounded(std::min<int>(12, int(cards.size()) - 1));
    while (group.size() < size) {
        const qint64 c = cards.at(rng.bounded(int(cards.size())));
        if (!group.contains(c))
            group << c;
    }
    mergeCards(db, MergePlan::propose(db, group));
}

QString stepCopy(const QString& folder, int step)
{
    // Six digits with leading zeros make the order by name the order by step, and put the number
    // at a fixed place: step 12 is before-000012.vlm.
    return QDir(folder).filePath(QString("before-%1.vlm").arg(step, 6, 10, QChar('0')));
}

// Does not return by itself: it ends when the process is killed or a DbError leaves the loop.
int runKillChild(const QString& path, int firstStep)
{
    Database db;
    db.open(path, vlm::test::kTestKey);
    const QString folder = QFileInfo(path).absolutePath() + "/steps";
    for (int step = firstStep;; ++step) {
        // The state before the step, for the test to compare with (no transaction is open).
        QFile::remove(stepCopy(folder, step) + ".part");
        // Copied under another name and renamed when complete. A kill during the copy leaves only
        // a .part file, which the test does not list, so each before-*.vlm is a whole database.
        QFile::copy(path, stepCopy(folder, step) + ".part");
        QFile::rename(stepCopy(folder, step) + ".part", stepCopy(folder, step));
        // From the rename until the next one, the newest copy is the state before this step. A
        // kill in that time must leave the file equal to the copy or to the copy with the step
        // done.
        killStep(db, step);
        QThread::msleep(QRandomGenerator::global()->bounded(8)); // as between two commands of a user
    }
}

} // namespace

void TestCardMerge::killedMergesLeaveBeforeOrAfter()
{
    QTemporaryDir dir;
    QString path;
    {
        TestDb t;
        Database& db = t.db();
        CardMaker maker(5);
        Transaction fixture(db);
        for (int i = 0; i < 120; ++i) {
            const qint64 ids = addCard(db, i + 1, maker.card({1}));
            addNote(db, ids, QString("note %1").arg(i));
            if (i % 3 == 0)
                addPicture(db, ids, QByteArray(20000 + i, char('a' + i % 26)));
        }
        fixture.commit();
        // Closed before the copy, so that the file is complete on disk.
        db.close();
        path = dir.filePath("VLMDB.vlm");
        QVERIFY(QFile::copy(t.path(), path));
    }
    const QString steps = dir.filePath("steps");
    QVERIFY(QDir().mkpath(steps));
    QRandomGenerator rng(99);
    int nextStep = 0;
    int sawBefore = 0, sawAfter = 0, progressed = 0;
    for (int round = 0; round < 8; ++round) {
        const QString startTime = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
        // The state to expect if the child is killed before its first step. The connection closes
        // with the block, before the child opens the file.
        QStringList roundStart;
        {
            Database db;
            db.open(path, vlm::test::kTestKey);
            roundStart = dump(db);
        }
        // Clears the copies of the last round, so the newest one found later belongs to this
        // child.
        QDir(steps).removeRecursively();
        QDir().mkpath(steps);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Path and first step in one value, split at the bar by main(); the path itself must
        // therefore not contain one.
        env.insert("VLM_MERGE_KILL_CHILD", path + "|" + QString::number(nextStep));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Long enough for the child to open the file (the key is stretched) and run some steps.
        QThread::msleep(900 + rng.bounded(1200));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // A child that ended by itself, for example with code 3 after a DbError, is a normal exit
        // and fails the test here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList copies = QDir(steps).entryList({"before-*.vlm"}, QDir::Files, QDir::Name);
        Database db;
        // SQLite rolls back what an unfinished transaction left in the file when it is next read,
        // so the dump shows the state a user would find.
        db.open(path, vlm::test::kTestKey);
        const QStringList now = dump(db);
        db.close();
        // The child was killed before its first copy was complete, so no step had begun. nextStep
        // stays, and the next round starts with the same step.
        if (copies.isEmpty()) {
            QCOMPARE(now, roundStart);
            continue;
        }
        // "before-" has seven characters, so the six digits begin at index 7: before-000012.vlm
        // gives 12.
        const int step = copies.last().mid(7, 6).toInt();
        progressed += step - nextStep;
        const QString copy = QDir(steps).filePath(copies.last());
        QStringList before, after;
        {
            // Repeats the step on the copy, where nothing interrupts it, to learn what the
            // finished state looks like.
            Database replay;
            replay.open(copy, vlm::test::kTestKey);
            before = dump(replay);
            killStep(replay, step);
            after = dump(replay);
        }
        // Either the kill came before the commit or the step changes nothing, as with a refused
        // undo; the two cannot be told apart here.
        if (now == before) {
            ++sawBefore;
        } else {
            // The step finished: the same as doing it again, but for the times taken from the clock.
            QCOMPARE(masked(now, startTime), masked(after, startTime));
            ++sawAfter;
        }
        // The step is either wholly done or wholly not done, so the next child goes on with a new
        // number in both cases.
        nextStep = step + 1;
    }
    // How many kills fall before or after a step depends on the machine's timing, so these counts
    // are only reported.
    qInfo("killed 8 times: %d before a step, %d after it, %d steps done in all", sawBefore, sawAfter, progressed);
    // Makes sure that the children got through more than one step a round on average; kills that
    // all came during start-up would prove nothing.
    QVERIFY(progressed > 8);
}

int main(int argc, char** argv)
{
    // Asked before any test is set up: the kill test starts this same executable, and the variable
    // alone makes it the child instead of a second test run.
    const QString child = qEnvironmentVariable("VLM_MERGE_KILL_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        try {
            return runKillChild(child.section('|', 0, 0), child.section('|', 1, 1).toInt());
        } catch (const DbError& e) {
            // A failure of its own is no kill: the test sees a normal exit.
            qCritical("%s", qPrintable(e.message()));
            return 3;
        }
    }
    QCoreApplication app(argc, argv);
    TestCardMerge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cardmerge.moc"
