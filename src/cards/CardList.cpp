/*
 * Builds the SQL behind the card list and category tree and runs the changes made from them,
 * keeping no state beyond a few constant texts built once. A list starts as a CardQuery from
 * forItem or quickFind, and applyQuery turns it into the key and row statements of a DataSet.
 * Moving a card rewrites its Pid and RecState together, which takes it out of one list and puts it
 * into another. Permanent deletion removes dependent rows before cards, inside a transaction. The
 * refuse functions only return a text, so the caller has to ask them before it changes a category.
 */
#include "cards/CardList.h"

#include <QLocale>

namespace vlm {

namespace {
const char* const kColumns[] = {
    "Ids", "Card_ID", "CardtypeID", "NickName", "Firstname", "LastName", "FullName", "CompanyName0",
    "CompanyName1", "CompanyADD0", "CompanyADD1", "TitleID", "Tel0", "Tel1", "Fax0", "Fax1", "MobileNo",
    "Email0", "Email1", "Website", "Birthday", "Memo", "BField0", "BField1", "BField2", "BField3", "Msn",
    "ICQ", "AIM", "QQ", "Other", "LField0", "Lfield1", "Lfield2", "Lfield3", "UserID", "Lastdate", "TCname",
    "TCAddr", "TName", "TTel", "TFax", "TEmail", "Twebsite", "ImportanceLevel", "TargetFlag", "InfoFrom",
    "Pid", "RecState", "Zipcode0", "Zipcode1"};

// Shared by quickFind and quickFindOrCondition, so both search the same columns. Their order also
// becomes part of the likeindex source name, as in 'BusinessCard:Card_ID,NickName,...'.
const char* const kQuickFindColumns[] = {
    "Card_ID", "NickName", "FirstName", "LastName", "CompanyName0", "CompanyName1", "CompanyADD0",
    "CompanyADD1", "Tel0", "Tel1", "Fax0", "Fax1", "MobileNo", "Email0", "Email1", "Website", "Memo",
    "Msn", "ICQ", "QQ", "Other"};

// Removes what hangs on the matching cards but not the cards themselves. Both subselects read
// BusinessCard, so this must run while the cards still exist, within the caller's transaction. The
// condition is pasted in as SQL text; values belong in params.
void deleteCardRows(Database& db, const QString& cardCondition, const QVariantMap& params)
{
    db.exec(QStringLiteral("DELETE FROM ActiveList WHERE CustId IN (SELECT Ids FROM BusinessCard WHERE %1)")
                .arg(cardCondition),
            params);
    db.exec(QStringLiteral("DELETE FROM BcImage WHERE BC_IDs IN (SELECT Ids FROM BusinessCard WHERE %1)")
                .arg(cardCondition),
            params);
}
} // namespace

QString CardQuery::sql() const { return CardList::selectAll() + condition; }

namespace CardList {

QString selectAll()
{
    // Built on the first call and reused afterwards, giving "select a.Ids, a.Card_ID, ... from
    // BusinessCard a". It ends right after the alias so that a condition can be appended directly.
    static const QString text = [] {
        QStringList cols;
        for (const char* c : kColumns)
            cols.append(QStringLiteral("a.") + QLatin1String(c));
        return QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from BusinessCard a");
    }();
    return text;
}

void applyQuery(DataSet& ds, const CardQuery& query, const QString& select)
{
    ds.setSql(select + query.condition);
    ds.setParams(query.params);
    // The lambda outlives this call, so it holds its own copy of the condition instead of a
    // reference to the query.
    const QString condition = query.condition;
    DataSet::PagedSource source;
    // Reads only the card key plus the fields asked for. With Card_ID requested, the text starts:
    // select a.Ids, a."Card_ID" from BusinessCard a, followed by the condition. The condition
    // stays here because it decides which cards are listed and in what order.
    source.keysSql = [condition](const QStringList& fields) {
        QString sql = QStringLiteral("select a.Ids");
        for (const QString& f : fields) {
            QString quoted = f;
            // A double quote inside a quoted SQL name is written twice; otherwise it would end the
            // name early.
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            sql += QStringLiteral(", a.\"") + quoted + QLatin1Char('"');
        }
        return sql + QStringLiteral(" from BusinessCard a") + condition;
    };
    // The %1 stays in the text as the place for a batch of keys. The query's condition is not
    // repeated, since the keys have already been chosen by it; select must therefore carry no
    // where clause of its own.
    source.rowsSql = select + QStringLiteral(" where a.Ids in (%1)");
    ds.setPagedSource(std::move(source));
}

// The null test is needed because null>=0 is not true in SQL, and cards without a state would drop
// out of the list.
CardQuery rootItem() { return {QStringLiteral(" where (recstate>=0 or recstate is null) order by card_id"), {}}; }

CardQuery trashBox() { return {QStringLiteral(" where Recstate=-1"), {}}; }

CardQuery category(int categoryId) { return {QStringLiteral(" where  pid=%1").arg(categoryId), {}}; }

QString searchTextTooLong()
{
    return QStringLiteral("The search text is longer than %1 characters: shorten it to search.")
        .arg(QLocale().toString(kMaxSearchTextLength));
}

CardQuery forItem(int itemId)
{
    // Any id other than the two fixed ones is taken as a category, without checking that it
    // exists.
    CardQuery q = itemId == kRootItemId ? rootItem() : itemId == kTrashBoxId ? trashBox() : category(itemId);
    q.itemId = itemId;
    return q;
}

CardQuery quickFind(const QString& text)
{
    // The cards come from the in-memory copy of the searched columns (likeindex), the same
    // cards as "c1 like @Pattern or c2 like @Pattern ..." without reading every row.
    QStringList columns;
    for (const char* c : kQuickFindColumns)
        columns.append(QLatin1String(c));
    CardQuery q;
    // This condition begins with a join, not a where, so it fits only directly behind "from
    // BusinessCard a".
    q.condition = QStringLiteral(" join likeindex l on a.Ids = l.id where l.pattern=@Pattern and l.source='BusinessCard:")
        + columns.join(QLatin1Char(',')) + QStringLiteral("' order by a.card_id");
    // The text "ann" becomes "%ann%", which matches it anywhere in a column. Empty text becomes a
    // single "%".
    q.params.insert(QStringLiteral("@Pattern"),
                    text.isEmpty() ? QStringLiteral("%") : QStringLiteral("%") + text + QStringLiteral("%"));
    return q;
}

// Goes through quickFind so that the source name, and with it the column list, is exactly the one
// later searches use.
void prepareQuickFind(Database& db)
{
    // A search for a character no card holds: the copy is made, and nothing else is read.
    const CardQuery q = quickFind(QStringLiteral("\u0001"));
    db.scalar(QStringLiteral("select count(*) from BusinessCard a") + q.condition, q.params);
}

// The caller must supply @Pattern with its percent signs, as quickFind does.
QString quickFindOrCondition()
{
    QStringList terms;
    for (const char* c : kQuickFindColumns)
        terms.append(QLatin1String(c) + QStringLiteral(" like @Pattern"));
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" or ")) + QStringLiteral(" order by card_id");
}

QString countsLine(Database& db, bool categoriesOpen, bool listOpen)
{
    QString line = QStringLiteral("Business Card: ");
    if (categoriesOpen)
        line += QStringLiteral("Type: %1").arg(db.scalar(QStringLiteral("select count(*) from CardType")).toInt() - 2);
    // Every card is either live or deleted, so live = all - deleted: counting all rows and the
    // few deleted ones through the state index is far cheaper than testing every row.
    const int deleted = db.scalar(QStringLiteral("select count(*) from BusinessCard where recstate<0")).toInt();
    // With 100 rows of which 3 are deleted, the line shows 97 cards and 3 deleted. A null state is
    // not below zero, so such cards count as live.
    if (listOpen) {
        const int all = db.scalar(QStringLiteral("select count(*) from BusinessCard")).toInt();
        line += QStringLiteral(" Cards: %1").arg(all - deleted);
    }
    line += QStringLiteral(" Deleted: %1").arg(deleted);
    return line;
}

// Finds the item by its marks in the table and throws DbError when there is none, so a caller
// never files cards under a made-up id.
int trashBoxItemId(Database& db)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT id FROM CardType WHERE (pid = 0) AND (NoteType = 1) AND (Memo = 'TrashBox')"));
    if (v.isNull())
        throw DbError(QStringLiteral("The trash box item is missing from the category table."));
    return v.toInt();
}

bool isDeletedState(const QVariant& recState) { return !recState.isNull() && recState.toInt() < 0; }

void deleteForGood(Database& db, qint64 ids)
{
    // Notes and image go first, all in one transaction: a failure leaves the card whole.
    Transaction t(db);
    const QVariantMap p{{QStringLiteral("@Ids"), ids}};
    db.exec(QStringLiteral("Delete from ActiveList where CustId=@Ids"), p);
    db.exec(QStringLiteral("Delete from BcImage where BC_IDs=@Ids"), p);
    db.exec(QStringLiteral("Delete from BusinessCard where Ids=@Ids"), p);
    t.commit();
}

// Pid is overwritten, so the card's former category is not kept; bringing it back means naming a
// target, as moveCards does.
void moveToTrash(Database& db, qint64 ids, int trashId)
{
    db.exec(QStringLiteral("update BusinessCard set Pid=@Pid, RecState=-1 where Ids=@Ids"),
            {{QStringLiteral("@Pid"), trashId}, {QStringLiteral("@Ids"), ids}});
}

int emptyTrash(Database& db)
{
    Transaction t(db);
    // Must come before the cards are deleted: afterwards the subselects would find no card, and
    // the notes and images would be left behind.
    deleteCardRows(db, QStringLiteral("RecState=-1"), {});
    const int n = db.exec(QStringLiteral("Delete from BusinessCard where RecState=-1"));
    t.commit();
    return n;
}

QString dragCondition(const QList<qint64>& ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QStringLiteral("(Ids=%1)").arg(id));
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

int moveCards(Database& db, const QList<qint64>& ids, int targetId, bool targetIsTrash)
{
    // An empty list would make dragCondition return "()", which is not a valid condition.
    if (ids.isEmpty())
        return 0;
    // Cards 1 and 7 moved to category 5 give "update BusinessCard set pid=5,Recstate=0 where
    // ((Ids=1) or (Ids=7))". State 0 also makes a card from the trash box live again.
    const QString sql = QStringLiteral("update BusinessCard set pid=%1,Recstate=%2 where ")
                            .arg(targetId)
                            .arg(targetIsTrash ? -1 : 0)
        + dragCondition(ids);
    return db.exec(sql);
}

const QList<FilterField>& filterFields()
{
    // The numbered e-mail captions count from one and the columns from zero: "Email1" reads
    // Email0.
    static const QList<FilterField> fields = {
        {QStringLiteral("First Name"), QStringLiteral("FirstName")},
        {QStringLiteral("Last Name"), QStringLiteral("LastName")},
        {QStringLiteral("Nick Name"), QStringLiteral("NickName")},
        {QStringLiteral("Company Abbr Name"), QStringLiteral("CompanyName0")},
        {QStringLiteral("Company Full Name"), QStringLiteral("CompanyName1")},
        {QStringLiteral("Company Address"), QStringLiteral("CompanyADD0")},
        {QStringLiteral("Postion"), QStringLiteral("TitleID")},
        {QStringLiteral("Email1"), QStringLiteral("Email0")},
        {QStringLiteral("Email2"), QStringLiteral("Email1")},
        {QStringLiteral("Website"), QStringLiteral("Website")},
        {QStringLiteral("Msn"), QStringLiteral("Msn")},
        {QStringLiteral("ICQ"), QStringLiteral("ICQ")},
        {QStringLiteral("AIM"), QStringLiteral("AIM")},
        {QStringLiteral("Memo"), QStringLiteral("Memo")},
    };
    return fields;
}

DataSet::Filter letterFilter(const DataSet& ds, const QString& column, int tag)
{
    // The column is looked up once, here, so the filter fits only data sets with the same column
    // order as ds.
    const int col = ds.fieldIndex(column);
    if (tag == 0) {
        return [col](const DataSet& d, int raw) {
            const QByteArrayView v = d.rawUtf8(raw, col);
            return !v.isEmpty() && v.front() >= '0' && v.front() <= '9';
        };
    }
    // Tag 3 gives 'C' and 'c'. Only the first UTF-8 byte is compared, so a name starting with an
    // accented letter matches no tag, and neither does an empty value.
    const char upper = char('A' + tag - 1);
    const char lower = char('a' + tag - 1);
    return [col, upper, lower](const DataSet& d, int raw) {
        const QByteArrayView v = d.rawUtf8(raw, col);
        return !v.isEmpty() && (v.front() == upper || v.front() == lower);
    };
}

QString refuseNewItem(bool systemItem)
{
    return systemItem ? QStringLiteral("Can not Add the Root Item.") : QString();
}

QString refuseNewSubitem(const QString& memo)
{
    return memo == QLatin1String("TrashBox") ? QStringLiteral("Can not Add  Subitem under the Item.") : QString();
}

QString refuseEdit(bool systemItem)
{
    return systemItem ? QStringLiteral("Can not Edit the Root Item.") : QString();
}

QString refuseDelete(Database& db, int id, int pid, bool systemItem)
{
    if (pid == 0 && systemItem)
        return QStringLiteral("Can not delete the Root Item!");
    const QVariantMap p{{QStringLiteral("@id"), id}};
    if (db.scalar(QStringLiteral("select count(*) from CardType where pid=@id"), p).toInt() > 0)
        return QStringLiteral("Please Clear/Move out these Sub Item in this Type at first.");
    // Only live cards block the deletion; cards with a state below zero do not count.
    if (db.scalar(QStringLiteral("select count(*) from BusinessCard where Pid=@id and (RecState>=0 or RecState is null)"), p)
            .toInt()
        > 0)
        return QStringLiteral("Please Clear/Move out these records in this Type at first.");
    return {};
}

int addCategory(Database& db, int parentId)
{
    db.exec(QStringLiteral("insert into CardType (pid, caption, NoteType, Memo) values (@pid, 'New Item', 0, '')"),
            {{QStringLiteral("@pid"), parentId}});
    // Must follow the insert directly, because another insert on this connection would change the
    // id returned.
    return int(db.lastInsertId());
}

} // namespace CardList
} // namespace vlm
