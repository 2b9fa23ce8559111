/*
 * Finds groups of duplicate cards, merges a group into one surviving card, and takes such a merge
 * back. findMergeGroups turns duplicate links into groups of two or more cards. MergePlan::propose
 * reads a group into memory, ranks its cards and works out the merged values on demand, writing
 * nothing. mergeCards checks that the database still matches the plan, then does all its writing
 * in one transaction and returns the id that undoMerge needs. KeptSeparate ties the parts
 * together: findMergeGroups ignores direct links between such pairs, mergeCards passes them on to
 * the survivor, and undoMerge removes the ones the merge added.
 */
#include "merge/CardMerge.h"

#include "cards/CardEditing.h"
#include "cards/CardList.h"
#include "cards/SearchKeys.h"
#include "foundation/MergeTables.h"

#include <QHash>
#include <QSet>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>

// How a merge is kept so that it can be taken back exactly.
//
// A merge writes one MergeRecord row and copies whole card rows into MergedCard with
// INSERT ... SELECT, so every value keeps its type and its bytes: the survivor before the merge
// (role 0), every merged-away card (role 2), and the survivor as the merge wrote it (role 1),
// which is what tells later edits of the survivor from the merge's own changes at undo time.
// Notes are re-pointed and their old card noted in MergedNote; pictures the survivor does not
// take move whole into MergedImage, the one it takes is re-pointed and copied there too (to tell
// whether it was changed later).
//
// The undo puts the card rows back with INSERT ... SELECT from the record and then sets what
// must differ (later edits, a card number given away since). Lastdate is kept by triggers that
// write the current time after an insert without one and after an update that leaves it as it
// was; every restored row therefore has its recorded Lastdate written back last, with an update
// that changes it, which the update trigger leaves alone.

namespace vlm {

namespace {

// ---------------------------------------------------------------------------------------------
// Fields

constexpr int kRoleBefore = 0;
// These numbers are stored in MergedCard.Role, so changing one would make existing records
// unreadable; pastMerges also writes role 0 out in its SQL.
constexpr int kRoleWritten = 1;
constexpr int kRoleMerged = 2;

// The one field whose value comes from BcImage rows and not from a card column. The plan's readers
// therefore test for this key, in exactly this spelling, before they look up a column.
const QString kPicture = QStringLiteral("Picture");

// Columns the merge never chooses: made from other values, kept by the database, or the card's
// identity and state.
const QStringList& derivedColumns()
{
    // undoMerge skips these when it looks for later edits: they follow from other columns, so a
    // difference in them is no edit of its own.
    static const QStringList columns{QStringLiteral("FullName"), QStringLiteral("TCname"), QStringLiteral("TCAddr"),
        QStringLiteral("TName"), QStringLiteral("TTel"), QStringLiteral("TFax"), QStringLiteral("TEmail"),
        QStringLiteral("Twebsite")};
    return columns;
}

MergeField single(const char* key, const char* label)
{
    // The key is at the same time the column name, so a Single field has exactly one slot.
    return {QLatin1String(key), QLatin1String(label), MergeFieldKind::Single, {QLatin1String(key)}};
}

MergeField multi(const char* label, QStringList slotColumns)
{
    // The first column serves as the key, so the list must not be empty. "Tel" has the key Tel0,
    // and a lookup of Tel1 by key finds nothing.
    return {slotColumns.first(), QLatin1String(label), MergeFieldKind::Multi, slotColumns};
}

bool isPhoneKind(const MergeField& f)
{
    // The kind is told by the label, so renaming "Tel" in mergeFields would also stop its numbers
    // from being compared by digits.
    return f.label == QLatin1String("Tel") || f.label == QLatin1String("Fax") || f.label == QLatin1String("Mobile");
}

bool isEmailKind(const MergeField& f)
{
    return f.label == QLatin1String("E-mail");
}

// The labels of columns the window does not show, for the list of later edits kept by an undo.
QString otherColumnLabel(const QString& column)
{
    static const QHash<QString, QString> labels{{QStringLiteral("card_id"), QStringLiteral("Card Number")},
        {QStringLiteral("recstate"), QStringLiteral("Category")}, {QStringLiteral("cardtypeid"), QStringLiteral("Card Type")},
        {QStringLiteral("userid"), QStringLiteral("User")}};
    return labels.value(column.toLower(), column);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // NULL equals only NULL, and the types must agree as well. QVariant alone would call the
    // integer 1 and the real 1.0 equal, and a change of stored type would pass unnoticed.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

bool isEmptyValue(const QVariant& v)
{
    // NULL, an empty blob and text of blanks count as empty. A stored 0 does not, because its text
    // is "0"; hasValue makes its own exception for TargetFlag.
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    return v.toString().trimmed().isEmpty();
}

// Values equal after removing blanks and punctuation, letter case ignored, are one value.
QString foldedKey(const QString& text)
{
    const QString key = MakeSearchKey(text, QStringLiteral("S")).toCaseFolded();
    // Text made of nothing but punctuation leaves an empty key. It is then compared as written, or
    // "-" and "?" would count as the same value.
    return key.isEmpty() ? text.trimmed().toCaseFolded() : key;
}

// Compares numbers by their digits alone: "(02) 123-45" and "02 12345" both give "0212345". Digits
// of other scripts are turned into 0 to 9 first. A country code is not understood, so "+1 555"
// gives "1555" and differs from "555". Text without a digit is compared like other text.
QString phoneKey(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += QChar(c.digitValue() + '0');
    return digits.isEmpty() ? foldedKey(text) : digits;
}

// ---------------------------------------------------------------------------------------------
// Reading card rows

struct CardRow {
    QVariantList values; // in the table's column order
};

class CardColumns {
public:
    explicit CardColumns(Database& db)
    {
        // The condition is never true, so no row is read, yet the prepared statement knows the
        // table's columns. The merge thereby carries along columns that mergeFields does not list.
        Statement st(db, QStringLiteral("select * from BusinessCard where 0"));
        for (int i = 0; i < st.columnCount(); ++i) {
            names << st.columnName(i);
            index.insert(st.columnName(i).toLower(), i);
        }
    }
    // Ignores case and gives -1 for a column the table lacks; callers must test for it or use a
    // lookup that accepts -1.
    int of(const QString& column) const { return index.value(column.toLower(), -1); }
    QStringList names;
    QHash<QString, int> index;
};

// The statements of one merge or undo, each prepared once: a group of 50 cards runs most of
// them 50 times.
class Statements {
public:
    explicit Statements(Database& db)
        : m_db(db)
    {
    }
    Database& db() { return m_db; }
    // The same SQL text gives back the same statement, reset. Asking for it again while its rows
    // are still being read would start that loop over, so nested queries need different text. The
    // reference stays good while the map grows, since the map holds only pointers.
    Statement& operator()(const QString& sql)
    {
        std::unique_ptr<Statement>& slot = m_cache[sql];
        if (slot)
            slot->reset();
        else
            slot = std::make_unique<Statement>(m_db, sql);
        return *slot;
    }
    void run(const QString& sql, const QVariantMap& params = {})
    {
        Statement& st = (*this)(sql);
        st.bindAll(params);
        // Steps to the end, so the statement has finished before the next one of the merge runs.
        while (st.step()) {
        }
    }
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        Statement& st = (*this)(sql);
        st.bindAll(params);
        // No row gives an invalid QVariant, which undoMerge uses to see that a merge record is
        // gone. The reset follows at once because the query may not have been read to its end and
        // would otherwise stay open.
        const QVariant v = st.step() ? st.value(0) : QVariant();
        st.reset();
        return v;
    }

private:
    Database& m_db;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_cache;
};

// The statement's next row, every column (the statement is reset after it); nullopt at the end.
std::optional<CardRow> stepRow(Statement& st)
{
    if (!st.step())
        return std::nullopt;
    CardRow row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.values << st.value(i);
    st.reset();
    return row;
}

std::optional<CardRow> readCard(Statements& q, qint64 ids)
{
    // Values are addressed by position, so this relies on "select *" giving the columns in the
    // same order as CardColumns.
    Statement& st = q(QStringLiteral("select * from BusinessCard where Ids=@Ids"));
    st.bind(QStringLiteral("Ids"), ids);
    return stepRow(st);
}

// The pictures of a card: its BcImage row ids, lowest first.
QList<qint64> pictureRows(Statements& q, qint64 ids)
{
    // The order counts twice: mergeCards gives the survivor the first picture of the chosen card,
    // and it compares whole lists to see whether the pictures have changed.
    Statement& st = q(QStringLiteral("select ids from BcImage where BC_IDs=@Ids order by ids"));
    st.bind(QStringLiteral("Ids"), ids);
    QList<qint64> out;
    while (st.step())
        out << st.value(0).toLongLong();
    return out;
}

// Looks for a name in falling order: full name, name composed from its two parts, first company
// column, second company column. The card number goes in front, so a card with number 12 and no
// name at all is headed "12".
QString headingOf(const CardColumns& columns, const QVariantList& row)
{
    auto text = [&](const char* column) {
        const int i = columns.of(QLatin1String(column));
        return i < 0 ? QString() : row.value(i).toString().trimmed();
    };
    QString name = text("FullName");
    if (name.isEmpty())
        name = composeFullName(text("Firstname"), text("LastName"));
    if (name.isEmpty())
        name = text("CompanyName0");
    if (name.isEmpty())
        name = text("CompanyName1");
    const QString number = text("Card_ID");
    if (number.isEmpty())
        return name;
    return name.isEmpty() ? number : number + QLatin1Char(' ') + name;
}

QString birthdayText(const QVariant& v)
{
    QString s = v.toString().trimmed();
    // Cuts a midnight time, one blank and eight characters: "1980-05-01 00:00:00" becomes
    // "1980-05-01". Another time of day stays visible.
    if (s.endsWith(QLatin1String(" 00:00:00")))
        s.chop(9);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

void ensureMergeTables(Database& db)
{
    db.execScript(mergeTablesScript());
}

const QList<MergeField>& mergeFields()
{
    // The order here is the order of the lines added to the memo and of the labels an undo
    // reports. Some keys differ from their labels in case, which does no harm because columns are
    // looked up without regard to case. There is one Memo field, since compute remembers a single
    // memo column.
    static const QList<MergeField> fields{
        single("Firstname", "First Name"),
        single("LastName", "Last Name"),
        single("NickName", "Nick Name"),
        single("CompanyName0", "Company"),
        single("CompanyName1", "Company Full Name"),
        single("TitleID", "Position"),
        single("CompanyADD0", "Address"),
        single("CompanyADD1", "Address 2"),
        single("Zipcode0", "Postal Code"),
        single("Zipcode1", "Postal Code 2"),
        multi("Tel", {QStringLiteral("Tel0"), QStringLiteral("Tel1")}),
        multi("Fax", {QStringLiteral("Fax0"), QStringLiteral("Fax1")}),
        multi("Mobile", {QStringLiteral("MobileNo")}),
        multi("E-mail", {QStringLiteral("Email0"), QStringLiteral("Email1")}),
        multi("Web", {QStringLiteral("Website")}),
        multi("MSN", {QStringLiteral("Msn")}),
        multi("ICQ", {QStringLiteral("ICQ")}),
        multi("AIM", {QStringLiteral("AIM")}),
        multi("QQ", {QStringLiteral("QQ")}),
        single("Birthday", "Birthday"),
        single("Picture", "Picture"),
        single("Pid", "Category"),
        single("ImportanceLevel", "Importance Level"),
        single("InfoFrom", "Info From"),
        single("TargetFlag", "Target"),
        single("BField0", "BField0"),
        single("BField1", "BField1"),
        single("BField2", "BField2"),
        single("BField3", "BField3"),
        single("LField0", "LField0"),
        single("Lfield1", "LField1"),
        single("Lfield2", "LField2"),
        single("Lfield3", "LField3"),
        single("Other", "Other"),
        {QStringLiteral("Memo"), QStringLiteral("Memo"), MergeFieldKind::Memo, {QStringLiteral("Memo")}},
    };
    return fields;
}

namespace {

const MergeField* fieldFor(const QString& key)
{
    // Compares keys only, so the second slot of a Multi field is not found. The pointer stays
    // valid because mergeFields returns a static list.
    for (const MergeField& f : mergeFields())
        if (f.key.compare(key, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The plan

struct MergePlan::Impl {
    struct Choice {
        QString text; // as shown
        QVariant raw; // as stored (for Picture: the card)
        qint64 card = 0; // the first card holding it
    };

    // Const, so the copies made by choose, setSurvivor and takeOut can share it.
    std::shared_ptr<const CardColumns> columns;
    // The cards in the caller's order, without repeats and without cards that were not found.
    QList<qint64> given;
    QHash<qint64, CardRow> rows;
    QHash<qint64, QList<qint64>> pictures; // card -> BcImage ids
    QHash<qint64, QString> categories; // Pid -> caption
    qint64 survivor = 0;
    QHash<QString, int> chosen; // Single key (lower case) -> index into choices
    QHash<qint64, int> filled; // card -> filled fields
    QList<qint64> order; // the survivor, then the others from the most complete

    // values is keyed by the table's own column spelling, lines holds what was added to the memo,
    // and pictureFrom stays 0 when no card of the group has a picture.
    struct Result {
        QVariantMap values;
        QStringList lines;
        qint64 pictureFrom = 0;
    };
    // Both caches are filled by const methods at first use. Whatever changes their basis must drop
    // them: refresh clears both, while choose drops the result only.
    mutable QHash<QString, QList<Choice>> choiceCache;
    mutable std::optional<Result> resultCache;

    // After the cards or the survivor changed.
    void refresh()
    {
        // A count depends only on the card's own row, so it is made once per card and stays right
        // when the survivor changes or a card is taken out.
        for (qint64 c : given)
            if (!filled.contains(c))
                filled.insert(c, filledCount(c));
        QList<qint64> others;
        for (qint64 c : given)
            if (c != survivor)
                others << c;
        std::stable_sort(others.begin(), others.end(), [&](qint64 a, qint64 b) { return moreComplete(a, b); });
        // The survivor leads whatever its own rank, so order[0] is the survivor and the loops over
        // the merged-away cards start at 1.
        others.prepend(survivor);
        order = others;
        choiceCache.clear();
        resultCache.reset();
    }

    QVariant value(qint64 card, const QString& column) const
    {
        const int i = columns->of(column);
        // An unknown column or card gives an invalid value, which the other methods treat as
        // empty.
        return i < 0 ? QVariant() : rows.value(card).values.value(i);
    }

    bool hasValue(qint64 card, const QString& key) const
    {
        if (key == kPicture)
            return !pictures.value(card).isEmpty();
        const QVariant v = value(card, key);
        // The flag's 0 means not set. Without this case every card with a stored 0 would count as
        // filled and offer a choice.
        if (key.compare(QLatin1String("TargetFlag"), Qt::CaseInsensitive) == 0)
            return v.toLongLong() != 0;
        return !isEmptyValue(v);
    }

    int filledCount(qint64 card) const
    {
        int n = 0;
        // Counts slots, not fields: a card with both telephone numbers gets 2 for "Tel", and one
        // with a picture gets 1 for it.
        for (const MergeField& f : mergeFields())
            for (const QString& slot : f.slotColumns)
                n += hasValue(card, slot) ? 1 : 0;
        return n;
    }

    // Most complete first: most filled fields, then the newest edit, then the lowest number.
    bool moreComplete(qint64 a, qint64 b) const
    {
        const int fa = filled.value(a), fb = filled.value(b);
        if (fa != fb)
            return fa > fb;
        // The dates are compared as text, which gives the order in time as long as they are stored
        // in one fixed form with the year first.
        const QString la = value(a, QStringLiteral("Lastdate")).toString();
        const QString lb = value(b, QStringLiteral("Lastdate")).toString();
        if (la != lb)
            return la > lb;
        // A card with a number goes before one without. The row id decides last, so two different
        // cards never tie and the same group is ranked the same way each time.
        const QVariant ca = value(a, QStringLiteral("Card_ID")), cb = value(b, QStringLiteral("Card_ID"));
        if (ca.isNull() != cb.isNull())
            return !ca.isNull();
        if (ca.toLongLong() != cb.toLongLong())
            return ca.toLongLong() < cb.toLongLong();
        return a < b;
    }

    const QList<qint64>& ranked() const { return order; }

    QString shown(qint64 card, const QString& key) const
    {
        if (key == kPicture)
            return hasValue(card, key) ? QStringLiteral("Yes") : QString();
        const QVariant v = value(card, key);
        if (!hasValue(card, key))
            return {};
        if (key.compare(QLatin1String("Pid"), Qt::CaseInsensitive) == 0) {
            // A category without a caption in CardType is shown by its number, so the choice does
            // not appear blank.
            const QString caption = categories.value(v.toLongLong());
            return caption.isEmpty() ? v.toString() : caption;
        }
        if (key.compare(QLatin1String("TargetFlag"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Yes");
        if (key.compare(QLatin1String("Birthday"), Qt::CaseInsensitive) == 0)
            return birthdayText(v);
        return v.toString();
    }

    QString equalityKey(const QString& key, qint64 card) const
    {
        // Pictures are not compared with each other: the card itself is the key, so each card with
        // a picture offers a choice of its own. Category and flag are compared as stored, other
        // fields by their folded text.
        if (key == kPicture)
            return QString::number(card);
        if (key.compare(QLatin1String("Pid"), Qt::CaseInsensitive) == 0
            || key.compare(QLatin1String("TargetFlag"), Qt::CaseInsensitive) == 0)
            return value(card, key).toString();
        return foldedKey(value(card, key).toString());
    }

    // Lists the distinct values of a field in ranking order. With "Sales Manager" on the survivor,
    // "sales manager" on the next card and "Director" on the third, the list holds "Sales Manager"
    // and "Director", each with the first card that has it. Since the survivor is ranked first,
    // index 0 is its own value whenever it has one.
    const QList<Choice>& choices(const QString& key) const
    {
        const auto cached = choiceCache.constFind(key.toLower());
        if (cached != choiceCache.constEnd())
            return *cached;
        QList<Choice> out;
        QSet<QString> seen;
        for (qint64 card : ranked()) {
            if (!hasValue(card, key))
                continue;
            const QString k = equalityKey(key, card);
            if (seen.contains(k))
                continue;
            seen.insert(k);
            const QVariant raw = key == kPicture ? QVariant(card) : value(card, key);
            out.append({shown(card, key), raw, card});
        }
        return *choiceCache.insert(key.toLower(), out);
    }

    int chosenIndex(const QString& key) const
    {
        const int n = int(choices(key).size());
        if (n == 0)
            return -1;
        // Without a stored pick the first choice holds: the survivor's value, or else that of the
        // most complete card that has one. The clamp keeps the index inside the list.
        return std::clamp(chosen.value(key.toLower(), 0), 0, n - 1);
    }

    static QString multiKey(const MergeField& f, const QString& text)
    {
        if (isPhoneKind(f))
            return phoneKey(text);
        // Only blanks at the ends and letter case are ignored here. Punctuation counts in an
        // address, so "a.b" and "ab" before the at sign stay two values.
        if (isEmailKind(f))
            return text.trimmed().toCaseFolded();
        return foldedKey(text);
    }

    const Result& merged() const
    {
        if (!resultCache)
            resultCache = compute();
        return *resultCache;
    }

    // Works out the merged row from the survivor's row: Single fields take the chosen value, Multi
    // fields are gathered from all cards, and what finds no place becomes a memo line. The memo
    // comes after the fields because it needs those lines, and the search keys come last because
    // they need the finished values.
    Result compute() const
    {
        Result r;
        const QList<qint64>& ranking = ranked();
        const CardRow& base = rows.value(survivor);
        // Starting from the full row leaves each column no rule below decides at the survivor's
        // value.
        for (int i = 0; i < columns->names.size(); ++i)
            r.values.insert(columns->names[i], base.values.value(i));
        // Stores under the table's own spelling. Map keys are case-sensitive, so writing the
        // field's key directly could add a second entry beside the real column; a column the table
        // lacks is passed over.
        auto set = [&](const QString& column, const QVariant& v) {
            const int i = columns->of(column);
            if (i >= 0)
                r.values.insert(columns->names[i], v);
        };
        QStringList lines;
        auto addLine = [&](const QString& line) {
            if (!lines.contains(line))
                lines << line;
        };
        QString memoColumn;
        for (const MergeField& f : mergeFields()) {
            if (f.kind == MergeFieldKind::Single) {
                const QList<Choice>& list = choices(f.key);
                const int pick = chosenIndex(f.key);
                if (f.key == kPicture) {
                    // Only the card is noted here, as mergeCards moves the picture itself.
                    // Pictures that are not chosen leave no memo line.
                    r.pictureFrom = pick < 0 ? 0 : list[pick].card;
                    continue;
                }
                // No card has a value, so the survivor's NULL or blank text stays as stored.
                if (pick < 0)
                    continue;
                // The survivor's own value is in the result already.
                if (list[pick].card != survivor)
                    set(f.key, list[pick].raw);
                // The values not chosen are kept as text, for example "Position: Director".
                for (int i = 0; i < list.size(); ++i)
                    if (i != pick)
                        addLine(f.label + QStringLiteral(": ") + list[i].text);
            } else if (f.kind == MergeFieldKind::Multi) {
                // The survivor's slots come first, with repeats blanked, then the other cards fill
                // free slots in ranking order. Take a survivor with Tel0 "111" and Tel1 "1-11",
                // and a card with "222" and "333". "1-11" has the key "111" again, so Tel1 is
                // freed; "222" moves in, and "333" finds no slot and becomes the memo line "Tel:
                // 333".
                QList<QVariant> slotValues;
                QSet<QString> seen;
                for (const QString& slot : f.slotColumns) {
                    const QVariant v = value(survivor, slot);
                    const QString k = multiKey(f, v.toString());
                    if (isEmptyValue(v) || seen.contains(k)) {
                        slotValues << QVariant();
                    } else {
                        seen.insert(k);
                        slotValues << v;
                    }
                }
                for (qint64 card : ranking.mid(1)) {
                    for (const QString& slot : f.slotColumns) {
                        const QVariant v = value(card, slot);
                        if (isEmptyValue(v))
                            continue;
                        const QString k = multiKey(f, v.toString());
                        if (seen.contains(k))
                            continue;
                        seen.insert(k);
                        const auto freeSlot = std::find_if(
                            slotValues.begin(), slotValues.end(), [](const QVariant& s) { return s.isNull(); });
                        if (freeSlot != slotValues.end())
                            *freeSlot = v;
                        else
                            addLine(f.label + QStringLiteral(": ") + v.toString().trimmed());
                    }
                }
                for (int s = 0; s < f.slotColumns.size(); ++s) {
                    // A slot that was empty and found no new value gets its stored value back,
                    // NULL or blank text, so mergeCards sees no change in it. A slot freed as a
                    // repeat becomes NULL.
                    const QVariant own = value(survivor, f.slotColumns[s]);
                    // A slot emptied because it repeated another keeps its empty value as stored.
                    set(f.slotColumns[s], slotValues[s].isNull() && isEmptyValue(own) ? own : slotValues[s]);
                }
            } else {
                memoColumn = f.key;
            }
        }

        // The memo: the survivor's, the others' distinct memos, then the lines not in it yet.
        const QVariant ownMemo = value(survivor, memoColumn);
        // Memos are compared as a whole by their folded text, so one that differs only in case,
        // blanks or punctuation is not added twice.
        QStringList parts;
        QSet<QString> seenMemos;
        if (!isEmptyValue(ownMemo)) {
            parts << ownMemo.toString();
            seenMemos.insert(foldedKey(ownMemo.toString()));
        }
        for (qint64 card : ranking.mid(1)) {
            const QVariant memo = value(card, memoColumn);
            if (isEmptyValue(memo) || seenMemos.contains(foldedKey(memo.toString())))
                continue;
            seenMemos.insert(foldedKey(memo.toString()));
            parts << memo.toString();
        }
        // Holds each line of the collected memos, trimmed. A line such as "Tel: 333" that an
        // earlier merge left in a memo is therefore not written again.
        QSet<QString> present;
        for (const QString& part : parts)
            for (const QString& line : part.split(QLatin1Char('\n')))
                present.insert(line.trimmed());
        for (const QString& line : lines) {
            if (present.contains(line))
                continue;
            present.insert(line);
            parts << line;
            r.lines << line;
        }
        // Writes only when something was added. A single part is either the survivor's own memo,
        // which stays untouched, or text from elsewhere for a survivor whose memo was empty.
        if (parts.size() > 1 || (parts.size() == 1 && isEmptyValue(ownMemo)))
            set(memoColumn, parts.join(QLatin1Char('\n')));

        // The trash box is a category that also marks the card as deleted.
        const QVariant pid = r.values.value(columns->names.value(columns->of(QStringLiteral("Pid"))));
        const int stateIndex = columns->of(QStringLiteral("RecState"));
        // The state follows only a category the merge really changed. Choosing the trash box sets
        // -1; leaving it turns -1 into 0; a survivor with any other state keeps it.
        if (stateIndex >= 0 && !sameValue(pid, value(survivor, QStringLiteral("Pid")))) {
            const QVariant state = value(survivor, QStringLiteral("RecState"));
            if (pid.toLongLong() == kTrashBoxId)
                set(QStringLiteral("RecState"), -1);
            else if (state.toLongLong() == -1)
                set(QStringLiteral("RecState"), 0);
        }

        // Search keys and the full name from the merged values.
        const SearchKeySource source = searchKeySource([&](const QString& column) {
            const int i = columns->of(column);
            return i < 0 ? QString() : r.values.value(columns->names[i]).toString();
        });
        // Must stay after the other set calls, because the keys are built from r.values; any
        // earlier and they would describe the survivor's old text.
        for (const auto& [column, v] : searchKeyColumnValues(source))
            set(column, v);
        return r;
    }
};

// Reads the cards once and works from memory afterwards. Repeated and missing cards are passed
// over, and a group left with fewer than two raises DbError. mergeCards later compares the
// database with exactly these rows.
MergePlan MergePlan::propose(Database& db, const QList<qint64>& cards)
{
    MergePlan plan;
    plan.d = std::make_shared<Impl>();
    Impl& d = *plan.d;
    d.columns = std::make_shared<CardColumns>(db);
    Statements q(db);
    for (qint64 c : cards) {
        if (d.given.contains(c))
            continue;
        const std::optional<CardRow> row = readCard(q, c);
        if (!row)
            continue;
        d.given << c;
        d.rows.insert(c, *row);
        const QList<qint64> pics = pictureRows(q, c);
        if (!pics.isEmpty())
            d.pictures.insert(c, pics);
    }
    if (d.given.size() < 2)
        throw DbError(QStringLiteral("Fewer than two of these cards exist: there is nothing to merge."));
    {
        Statement st(db, QStringLiteral("select id, caption from CardType"));
        while (st.step())
            d.categories.insert(st.value(0).toLongLong(), st.value(1).toString());
    }
    // The counts must be there before the survivor is picked, since moreComplete reads them.
    for (qint64 c : d.given)
        d.filled.insert(c, d.filledCount(c));
    d.survivor = d.given.first();
    // One pass leaves the highest-ranked card as survivor; refresh then sorts the others behind
    // it.
    for (qint64 c : d.given)
        if (d.moreComplete(c, d.survivor))
            d.survivor = c;
    d.refresh();
    return plan;
}

QList<qint64> MergePlan::cards() const
{
    return d->given;
}

qint64 MergePlan::survivor() const
{
    return d->survivor;
}

void MergePlan::setSurvivor(qint64 ids)
{
    if (!d->given.contains(ids))
        return;
    d = std::make_shared<Impl>(*d); // plans are values: copies do not share choices
    d->survivor = ids;
    // Picks are positions in lists sorted with the survivor in front. With another survivor the
    // same position may stand for another value, so the picks are forgotten.
    d->chosen.clear();
    d->refresh();
}

bool MergePlan::takeOut(qint64 ids)
{
    // The survivor cannot be taken out, and two cards must remain. False tells the caller that
    // nothing changed.
    if (ids == d->survivor || !d->given.contains(ids) || d->given.size() <= 2)
        return false;
    d = std::make_shared<Impl>(*d);
    // The card's row stays in memory but no longer counts: the ranking is rebuilt from given, and
    // choices and result follow the ranking.
    d->given.removeAll(ids);
    d->chosen.clear();
    d->refresh();
    return true;
}

QString MergePlan::shownValue(qint64 ids, const QString& key) const
{
    const MergeField* f = fieldFor(key);
    // All filled slots are shown together, as in "111; 222". Such a field is found by its first
    // column, the key.
    if (f && f->kind == MergeFieldKind::Multi) {
        QStringList parts;
        for (const QString& slot : f->slotColumns)
            if (d->hasValue(ids, slot))
                parts << d->value(ids, slot).toString();
        return parts.join(QStringLiteral("; "));
    }
    return d->shown(ids, key);
}

QString MergePlan::cardHeading(qint64 ids) const
{
    return headingOf(*d->columns, d->rows.value(ids).values);
}

QStringList MergePlan::choices(const QString& key) const
{
    QStringList out;
    for (const Impl::Choice& c : d->choices(key))
        out << c.text;
    return out;
}

int MergePlan::chosen(const QString& key) const
{
    return d->chosenIndex(key);
}

void MergePlan::choose(const QString& key, int index)
{
    // An index outside the list leaves the plan unchanged; that covers any index for a field no
    // card has filled.
    if (index < 0 || index >= int(d->choices(key).size()))
        return;
    d = std::make_shared<Impl>(*d);
    d->chosen.insert(key.toLower(), index);
    // A pick does not alter the lists of choices, so the copy keeps its cached lists and only the
    // result is worked out again.
    d->resultCache.reset();
}

QVariantMap MergePlan::mergedValues() const
{
    return d->merged().values;
}

QStringList MergePlan::memoLines() const
{
    return d->merged().lines;
}

qint64 MergePlan::pictureFrom() const
{
    return d->merged().pictureFrom;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

QString cardColumnList(const CardColumns& columns)
{
    return columns.names.join(QStringLiteral(", "));
}

void copyCardToRecord(Statements& q, const CardColumns& columns, qint64 mergeId, int role, int position, qint64 ids)
{
    const QString list = cardColumnList(columns);
    // Columns are matched by name, so MergedCard needs every BusinessCard column but not in the
    // same order. Both %1 marks are replaced by the same list.
    q.run(QStringLiteral("insert into MergedCard (MergeId, Role, Position, %1) select @m, @r, @p, %1 "
                           "from BusinessCard where Ids=@Ids")
                .arg(list),
        {{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), role}, {QStringLiteral("p"), position},
            {QStringLiteral("Ids"), ids}});
}

// ids and BC_IDs are recorded too, so an undo can give a picture back under its old id to its old
// card.
const char* const kImageColumns = "ids, BC_IDs, BcImage, photo1, photo2, photo3, photo4, photo5";

} // namespace

// Carries out the plan in a fixed order: check, record the old rows, update the survivor, record
// it as written, move notes, pairs and pictures, and delete the other cards. The commit is reached
// only after every step has succeeded.
qint64 mergeCards(Database& db, const MergePlan& plan)
{
    const MergePlan::Impl& d = *plan.d;
    const CardColumns& columns = *d.columns;
    const QList<qint64>& order = d.ranked();
    const MergePlan::Impl::Result& result = d.merged();

    Transaction transaction(db);
    Statements q(db);
    const QString stale = QStringLiteral(
        "A card of this group was changed or deleted since the merge was proposed. Look at the group again.");
    // Compares each card, column by column, with what the plan was made from. The plan may have
    // been open for a while, and writing from old rows would overwrite an edit made in between.
    for (qint64 c : order) {
        const std::optional<CardRow> now = readCard(q, c);
        if (!now || now->values.size() != d.rows.value(c).values.size())
            throw DbError(stale);
        for (int i = 0; i < now->values.size(); ++i)
            if (!sameValue(now->values[i], d.rows.value(c).values[i]))
                throw DbError(stale);
        // A picture added, removed or given to another card since the proposal shows as a
        // different list of ids.
        if (pictureRows(q, c) != d.pictures.value(c))
            throw DbError(stale);
    }

    q.run(QStringLiteral("insert into MergeRecord (MergeDate, Survivor) values (@when, @s)"),
        {{QStringLiteral("when"), dateTimeToDb(QDateTime::currentDateTime())}, {QStringLiteral("s"), d.survivor}});
    // Read right after the insert, since the next insert would replace it; all the other record
    // rows carry this id.
    const qint64 mergeId = db.lastInsertId();
    // These copies have to be made before the update below, or role 0 would hold the merged values
    // and an undo could not find the old ones.
    copyCardToRecord(q, columns, mergeId, kRoleBefore, 0, d.survivor);
    // The position keeps the ranking, which pastMerges and undoMerge follow when they list the
    // cards.
    for (int i = 1; i < order.size(); ++i)
        copyCardToRecord(q, columns, mergeId, kRoleMerged, i, order[i]);

    // The survivor's merged values: every column the merge decides.
    QStringList sets;
    QVariantMap params{{QStringLiteral("Ids"), d.survivor}};
    int n = 0;
    for (int i = 0; i < columns.names.size(); ++i) {
        const QString& column = columns.names[i];
        // Ids is the card's identity, and Lastdate is left to the trigger, which enters the time
        // of the merge.
        if (column.compare(QLatin1String("Ids"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("Lastdate"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant v = result.values.value(column);
        // Only columns that differ are written, so a column the merge leaves alone is not touched.
        if (sameValue(v, d.rows.value(d.survivor).values.value(i)))
            continue;
        const QString p = QStringLiteral("v%1").arg(n++);
        sets << column + QStringLiteral("=@") + p;
        params.insert(p, v);
    }
    if (sets.isEmpty()) // nothing new: the edit date still tells that the card was merged
        sets << QStringLiteral("Ids=Ids");
    q.run(QStringLiteral("update BusinessCard set %1 where Ids=@Ids").arg(sets.join(QStringLiteral(", "))), params);
    // Copied back from the table and not taken from the plan, so it includes the new Lastdate and
    // each value as the column stored it. undoMerge compares against this row to find later edits.
    copyCardToRecord(q, columns, mergeId, kRoleWritten, 0, d.survivor);

    const QVariantMap recordParams{{QStringLiteral("m"), mergeId}, {QStringLiteral("s"), d.survivor}};
    for (int i = 1; i < order.size(); ++i) {
        QVariantMap p = recordParams;
        p.insert(QStringLiteral("c"), order[i]);
        // The notes are listed before they are moved; after the update no note would carry the old
        // card's id any more.
        q.run(QStringLiteral("insert into MergedNote (MergeId, NoteIds, CustId) select @m, ids, CustId from ActiveList "
                               "where CustId=@c order by ids"),
            p);
        q.run(QStringLiteral("update ActiveList set CustId=@s where CustId=@c"), p);
    }

    // A card kept separate from a merged-away card is kept separate from the survivor too.
    for (int i = 1; i < order.size(); ++i) {
        // The partners are gathered first, so that nothing is inserted into KeptSeparate while it
        // is still being read.
        QList<qint64> partners;
        Statement& pairs = q(QStringLiteral("select Card1, Card2 from KeptSeparate where Card1=@c or Card2=@c"));
        pairs.bind(QStringLiteral("c"), order[i]);
        while (pairs.step()) {
            const qint64 partner = pairs.value(0).toLongLong() == order[i] ? pairs.value(1).toLongLong()
                                                                          : pairs.value(0).toLongLong();
            // A partner inside the group is merged as well, so there is nothing left to keep
            // apart.
            if (!order.contains(partner))
                partners << partner;
        }
        for (qint64 partner : partners) {
            // Pairs are stored with the smaller id first. If the survivor is 5 and card 9 was kept
            // separate from card 3, the new pair is 3 and 5.
            const QVariantMap p{{QStringLiteral("a"), std::min(partner, d.survivor)},
                {QStringLiteral("b"), std::max(partner, d.survivor)}};
            // A pair that already exists is neither added nor noted in MergedPair; otherwise an
            // undo would delete a pair that was there before the merge.
            if (q.scalar(QStringLiteral("select count(*) from KeptSeparate where Card1=@a and Card2=@b"), p).toLongLong() > 0)
                continue;
            q.run(QStringLiteral("insert into KeptSeparate (Card1, Card2) values (@a, @b)"), p);
            // The note in MergedPair lets undoMerge remove exactly this pair; its id has to be
            // fetched before the next insert.
            q.run(QStringLiteral("insert into MergedPair (MergeId, PairIds) values (@m, @k)"),
                {{QStringLiteral("m"), mergeId}, {QStringLiteral("k"), db.lastInsertId()}});
        }
    }

    // Pictures: the chosen one goes to the survivor, every other of the group into the record.
    const qint64 from = result.pictureFrom;
    for (qint64 c : order) {
        const QList<qint64> rows = d.pictures.value(c);
        for (int i = 0; i < rows.size(); ++i) {
            if (c == d.survivor && from == d.survivor)
                break; // the survivor keeps its own
            QVariantMap p = recordParams;
            p.insert(QStringLiteral("r"), rows[i]);
            // The survivor takes one picture, the chosen card's lowest id. Further pictures of
            // that card go into the record like those of the other cards.
            const bool taken = c == from && i == 0;
            p.insert(QStringLiteral("t"), taken ? 1 : 0);
            // Copied before the row is moved or deleted, so that BC_IDs in the record still names
            // the old card.
            q.run(QStringLiteral("insert into MergedImage (MergeId, Taken, %1) select @m, @t, %1 from BcImage "
                                   "where ids=@r")
                        .arg(QLatin1String(kImageColumns)),
                p);
            if (taken)
                q.run(QStringLiteral("update BcImage set BC_IDs=@s where ids=@r"), p);
            else
                q.run(QStringLiteral("delete from BcImage where ids=@r"), p);
        }
    }

    // The cards go last. By now their notes are on the survivor and their pictures are moved or
    // recorded, so no note or picture is left pointing to a deleted card.
    for (int i = 1; i < order.size(); ++i)
        q.run(QStringLiteral("delete from BusinessCard where Ids=@c"), {{QStringLiteral("c"), order[i]}});
    transaction.commit();
    return mergeId;
}

// Lists the merges, newest first. The headings are made from the recorded rows, so they show the
// cards as they were at the merge, even when the survivor has been edited or deleted since.
QList<MergeRecordInfo> pastMerges(Database& db)
{
    const CardColumns columns(db);
    QList<MergeRecordInfo> out;
    {
        Statement st(db, QStringLiteral("select Ids, MergeDate, Survivor from MergeRecord order by Ids desc"));
        while (st.step()) {
            MergeRecordInfo info;
            info.id = st.value(0).toLongLong();
            info.when = dateTimeFromDb(st.value(1));
            info.survivor = st.value(2).toLongLong();
            out << info;
        }
    }
    // Sorted by role, the survivor as written comes first, then the merged-away cards in ranking
    // order.
    Statement rows(db, QStringLiteral("select Role, %1 from MergedCard where MergeId=@m and Role<>0 order by Role, Position")
                           .arg(cardColumnList(columns)));
    for (MergeRecordInfo& info : out) {
        rows.reset();
        rows.bind(QStringLiteral("m"), info.id);
        while (rows.step()) {
            QVariantList values;
            // Column 0 is the role. Leaving it out lines the values up with the card columns, as
            // headingOf expects.
            for (int i = 1; i < rows.columnCount(); ++i)
                values << rows.value(i);
            if (rows.value(0).toInt() == kRoleWritten)
                info.survivorHeading = headingOf(columns, values);
            else
                info.mergedHeadings << headingOf(columns, values);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Undo

namespace {

std::optional<CardRow> readRecordedCard(Statements& q, qint64 mergeId, int role, qint64 ids, const CardColumns& columns)
{
    // The columns are named in the table's order, so the result can be compared by position with a
    // row from readCard.
    Statement& st = q(QStringLiteral("select %1 from MergedCard where MergeId=@m and Role=@r and Ids=@Ids")
                         .arg(cardColumnList(columns)));
    st.bindAll({{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), role}, {QStringLiteral("Ids"), ids}});
    return stepRow(st);
}

void restoreCardFromRecord(Statements& q, const CardColumns& columns, qint64 mergeId, int role, qint64 ids)
{
    const QString list = cardColumnList(columns);
    // The row returns under its old Ids, so that id must be free: undoMerge deletes the survivor's
    // row first, and the merged-away cards have none.
    q.run(QStringLiteral("insert into BusinessCard (%1) select %1 from MergedCard where MergeId=@m and Role=@r and "
                           "Ids=@Ids")
                .arg(list),
        {{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), role}, {QStringLiteral("Ids"), ids}});
}

// Writes Lastdate as wanted, after the triggers have had their say: an update that changes it
// does not fire the update trigger.
void settleLastdate(Statements& q, qint64 ids, const QVariant& lastdate)
{
    // The condition is needed, not just a shortcut: an update that leaves Lastdate as it was would
    // set off the trigger and enter the current time. "is not" also compares properly when either
    // side is NULL.
    q.run(QStringLiteral("update BusinessCard set Lastdate=@d where Ids=@Ids and Lastdate is not @d"),
        {{QStringLiteral("d"), lastdate}, {QStringLiteral("Ids"), ids}});
}

bool sameBlobs(Statements& q, qint64 mergeId, qint64 imageIds)
{
    // "is" counts two NULLs as equal, where "=" would call every empty photo column changed. If
    // the picture row has been deleted the join finds nothing, so a missing picture counts as
    // changed too.
    return q
               .scalar(QStringLiteral(
                           "select count(*) from BcImage b join MergedImage m on m.ids=b.ids where m.MergeId=@m and "
                           "m.Taken=1 and b.ids=@r and b.BcImage is m.BcImage and b.photo1 is m.photo1 and "
                           "b.photo2 is m.photo2 and b.photo3 is m.photo3 and b.photo4 is m.photo4 and "
                           "b.photo5 is m.photo5"),
                   {{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), imageIds}})
               .toLongLong()
        > 0;
}

} // namespace

// First finds out what was changed after the merge, while the survivor's row still shows it. Then
// it restores the survivor, the other cards, the notes and the pictures, removes the pairs the
// merge added and deletes the record. The outcome lists the later edits that were kept and the
// cards that needed a new number.
UndoOutcome undoMerge(Database& db, qint64 mergeId)
{
    const CardColumns columns(db);
    Transaction transaction(db);
    Statements q(db);
    const QVariant survivorValue = q.scalar(QStringLiteral("select Survivor from MergeRecord where Ids=@m"),
        {{QStringLiteral("m"), mergeId}});
    // A finished undo deletes its MergeRecord row, so a missing row means there is nothing left to
    // take back.
    if (!survivorValue.isValid())
        throw DbError(QStringLiteral("This merge has been taken back already."));
    const qint64 survivor = survivorValue.toLongLong();
    const std::optional<CardRow> current = readCard(q, survivor);
    if (!current) {
        // Merges that build on each other are undone newest first. If one merge kept card 5 and a
        // later one merged card 5 into card 8, undoing the later one brings card 5 back, and the
        // first can be undone after that.
        const bool mergedLater = q.scalar(QStringLiteral("select count(*) from MergedCard where Role=@r and Ids=@s and "
                                                          "MergeId<>@m"),
                                       {{QStringLiteral("r"), kRoleMerged}, {QStringLiteral("s"), survivor},
                                           {QStringLiteral("m"), mergeId}})
                                     .toLongLong()
            > 0;
        throw DbError(mergedLater
                ? QStringLiteral("The card this merge kept was merged into another card since. Undo that merge first.")
                : QStringLiteral("The card this merge kept no longer exists: it was deleted after the merge, so the "
                                 "merge cannot be taken back."));
    }
    const std::optional<CardRow> written = readRecordedCard(q, mergeId, kRoleWritten, survivor, columns);
    const std::optional<CardRow> before = readRecordedCard(q, mergeId, kRoleBefore, survivor, columns);
    if (!written || !before)
        throw DbError(QStringLiteral("The record of this merge is incomplete; it cannot be taken back."));

    UndoOutcome outcome;

    // Fields of the survivor edited since the merge keep their later values.
    const int lastdateIndex = columns.of(QStringLiteral("Lastdate"));
    // Compares with the row as the merge wrote it, not with the row before. If a field was "A",
    // the merge wrote "B" and it still reads "B", it goes back to "A"; if it now reads "C",
    // someone changed it later and "C" stays. Lastdate is left out because every edit moves it.
    QList<int> edited;
    for (int i = 0; i < columns.names.size(); ++i) {
        if (i == lastdateIndex || derivedColumns().contains(columns.names[i], Qt::CaseInsensitive))
            continue;
        if (!sameValue(current->values.value(i), written->values.value(i)))
            edited << i;
    }

    // Pictures: is the one the survivor took still as the merge left it?
    QList<std::pair<qint64, qint64>> takenRows; // ids, card before
    {
        Statement st(db, QStringLiteral("select ids, BC_IDs from MergedImage where MergeId=@m and Taken=1"));
        st.bind(QStringLiteral("m"), mergeId);
        while (st.step())
            takenRows.append({st.value(0).toLongLong(), st.value(1).toLongLong()});
    }
    bool pictureEdited = false;
    const QList<qint64> survivorPictures = pictureRows(q, survivor);
    {
        // The ids are compared as well as the contents, so a picture added to or replaced on the
        // survivor counts as a later change even when the taken one is untouched.
        QList<qint64> expected;
        for (const auto& [ids, owner] : takenRows) {
            expected << ids;
            if (!sameBlobs(q, mergeId, ids))
                pictureEdited = true;
        }
        // Only a survivor that took another card's picture can tell a later change from the merge.
        if (!takenRows.isEmpty() && survivorPictures != expected)
            pictureEdited = true;
    }

    // The survivor: its row before the merge, with the later edits on it.
    q.run(QStringLiteral("delete from BusinessCard where Ids=@s"), {{QStringLiteral("s"), survivor}});
    restoreCardFromRecord(q, columns, mergeId, kRoleBefore, survivor);
    // Without later edits the card gets its old date back. With them it keeps its present date,
    // because the restored row still contains those edits.
    QVariant survivorLastdate = before->values.value(lastdateIndex);
    if (!edited.isEmpty()) {
        // A copy in memory of the row as it will be, so the search keys can be worked out from old
        // and kept values together.
        QVariantList restored = before->values;
        QStringList sets;
        QVariantMap params{{QStringLiteral("Ids"), survivor}};
        bool keySourceEdited = false;
        for (int i : edited) {
            restored[i] = current->values.value(i);
            const QString p = QStringLiteral("v%1").arg(i);
            sets << columns.names[i] + QStringLiteral("=@") + p;
            params.insert(p, current->values.value(i));
            if (searchKeySourceColumns().contains(columns.names[i], Qt::CaseInsensitive))
                keySourceEdited = true;
        }
        // The restored keys fit the old text. When a kept edit changed a column they are made
        // from, they are worked out again, or a search would miss the card under its new text.
        if (keySourceEdited) {
            const SearchKeySource source = searchKeySource([&](const QString& column) {
                const int i = columns.of(column);
                return i < 0 ? QString() : restored.value(i).toString();
            });
            int k = 0;
            for (const auto& [column, v] : searchKeyColumnValues(source)) {
                // The prefix "k" keeps these parameters apart from the "v" ones already in the
                // map.
                const QString p = QStringLiteral("k%1").arg(k++);
                sets << column + QStringLiteral("=@") + p;
                params.insert(p, v);
            }
        }
        q.run(QStringLiteral("update BusinessCard set %1 where Ids=@Ids").arg(sets.join(QStringLiteral(", "))), params);
        survivorLastdate = current->values.value(lastdateIndex);
    }
    // Has to follow the update above, which leaves Lastdate alone and so makes the trigger enter
    // the current time.
    settleLastdate(q, survivor, survivorLastdate);

    // The labels of the kept edits, in the window's field order, then the other columns.
    {
        QStringList editedColumns;
        for (int i : edited)
            editedColumns << columns.names[i];
        for (const MergeField& f : mergeFields()) {
            // The picture has no column among the edited ones, so its change comes from the
            // separate test above.
            bool hit = f.key == kPicture && pictureEdited;
            for (const QString& slot : f.slotColumns)
                hit = hit || editedColumns.contains(slot, Qt::CaseInsensitive);
            if (hit)
                outcome.keptLaterEdits << f.label;
        }
        for (const QString& column : editedColumns) {
            // Fields known by their key are reported already. The second slots, such as Tel1, are
            // not found that way, so the slots are searched as well.
            if (fieldFor(column))
                continue;
            bool inSlots = false;
            for (const MergeField& f : mergeFields())
                inSlots = inSlots || f.slotColumns.contains(column, Qt::CaseInsensitive);
            const QString label = otherColumnLabel(column);
            // Two columns can share a label: Pid and recstate both read "Category", and an edit of
            // both is to appear once.
            if (!inSlots && !outcome.keptLaterEdits.contains(label))
                outcome.keptLaterEdits << label;
        }
    }

    // The merged-away cards, with their numbers unless given away since.
    const int cardIdIndex = columns.of(QStringLiteral("Card_ID"));
    QList<qint64> mergedCards;
    {
        Statement st(db, QStringLiteral("select Ids from MergedCard where MergeId=@m and Role=@r order by Position"));
        st.bindAll({{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), kRoleMerged}});
        while (st.step())
            mergedCards << st.value(0).toLongLong();
    }
    // Handles the cards in ranking order. The number is checked before the card's row returns, so
    // the card is not found as the holder of its own number.
    for (qint64 c : mergedCards) {
        const std::optional<CardRow> row = readRecordedCard(q, mergeId, kRoleMerged, c, columns);
        const QVariant number = row->values.value(cardIdIndex);
        // Given away since: another card has it now (the cards of this merge do not count; nor
        // does the survivor, unless it got the number after the merge).
        bool numberTaken = false;
        if (!number.isNull()) {
            Statement& holders = q(QStringLiteral("select Ids from BusinessCard where Card_ID=@n"));
            holders.bind(QStringLiteral("n"), number);
            while (holders.step() && !numberTaken) {
                const qint64 holder = holders.value(0).toLongLong();
                // Say this card had number 12 and the survivor has 12 now. If the survivor had 12
                // before the merge too, the two shared it and both keep it; if it had 7, it got 12
                // later and this card needs a new number. Other cards of the same merge that are
                // already back do not count, as they shared the number before.
                if (holder == survivor)
                    numberTaken = !sameValue(before->values.value(cardIdIndex), number);
                else
                    numberTaken = !mergedCards.contains(holder);
            }
            // The loop may stop before the last row, so the statement is closed before
            // BusinessCard is written to.
            holders.reset();
        }
        restoreCardFromRecord(q, columns, mergeId, kRoleMerged, c);
        if (numberTaken) {
            const int next = CardEditing::nextCardNumber(db);
            q.run(QStringLiteral("update BusinessCard set Card_ID=@n where Ids=@c"),
                {{QStringLiteral("n"), next}, {QStringLiteral("c"), c}});
            outcome.renumbered.append({c, number.toLongLong(), qint64(next)});
        }
        // After a possible renumbering, since that update also makes the trigger enter the current
        // time.
        settleLastdate(q, c, row->values.value(lastdateIndex));
    }

    // Notes that are still on the survivor go back to their cards.
    q.run(QStringLiteral("update ActiveList set CustId=(select n.CustId from MergedNote n where n.MergeId=@m and "
                           "n.NoteIds=ActiveList.ids) where CustId=@s and ids in (select NoteIds from MergedNote where "
                           "MergeId=@m)"),
        {{QStringLiteral("m"), mergeId}, {QStringLiteral("s"), survivor}});

    // Pictures back to their cards.
    for (const auto& [ids, owner] : takenRows) {
        const bool untouched = !pictureEdited
            && q.scalar(QStringLiteral("select count(*) from BcImage where ids=@r and BC_IDs=@s"),
                     {{QStringLiteral("r"), ids}, {QStringLiteral("s"), survivor}})
                    .toLongLong()
                > 0;
        // The usual case: the row is just handed back and keeps its id.
        if (untouched) {
            q.run(QStringLiteral("update BcImage set BC_IDs=@o where ids=@r"),
                {{QStringLiteral("o"), owner}, {QStringLiteral("r"), ids}});
            continue;
        }
        // Changed or gone since: the survivor keeps what it has now, the card its picture
        // gets the merge's copy (under a new id when the old one is still in use).
        const bool idFree = q.scalar(QStringLiteral("select count(*) from BcImage where ids=@r"), {{QStringLiteral("r"), ids}})
                                .toLongLong()
            == 0;
        // Leaving out ids lets the database assign a new one. BC_IDs in the record is still the
        // old card, so the copy lands there in either case.
        const QString columnsNoId = QStringLiteral("BC_IDs, BcImage, photo1, photo2, photo3, photo4, photo5");
        q.run(QStringLiteral("insert into BcImage (%1) select %2 from MergedImage where MergeId=@m and Taken=1 and ids=@r")
                    .arg(idFree ? QLatin1String(kImageColumns) : columnsNoId,
                        idFree ? QLatin1String(kImageColumns) : columnsNoId),
            {{QStringLiteral("m"), mergeId}, {QStringLiteral("r"), ids}});
    }
    // The pictures the survivor did not take. Its own earlier picture stays in the record's past
    // only when it has another picture now (a card has one).
    {
        QVariantMap p{{QStringLiteral("m"), mergeId}, {QStringLiteral("s"), survivor}};
        // Asked after the loop above, which has handed a taken picture back. Asked earlier, that
        // picture would count as the survivor's and its own old one would not return.
        const bool survivorHasPicture = !pictureRows(q, survivor).isEmpty();
        q.run(QStringLiteral("insert into BcImage (%1) select %1 from MergedImage where MergeId=@m and Taken=0%2 "
                               "order by ids")
                    .arg(QLatin1String(kImageColumns),
                        survivorHasPicture ? QStringLiteral(" and BC_IDs<>@s") : QString()),
            survivorHasPicture ? p : QVariantMap{{QStringLiteral("m"), mergeId}});
        // Reports "Picture" only when an earlier picture of the survivor was really left out, and
        // not twice if the label is in the list already.
        if (survivorHasPicture
            && q.scalar(QStringLiteral("select count(*) from MergedImage where MergeId=@m and Taken=0 and BC_IDs=@s"), p)
                    .toLongLong()
                > 0
            && !outcome.keptLaterEdits.contains(kPicture))
            outcome.keptLaterEdits << kPicture;
    }

    // Must run before the loop below, which empties MergedPair and with it the list of pairs to
    // remove.
    q.run(QStringLiteral("delete from KeptSeparate where Ids in (select PairIds from MergedPair where MergeId=@m)"),
        {{QStringLiteral("m"), mergeId}});
    for (const char* table : {"MergedCard", "MergedNote", "MergedImage", "MergedPair"})
        q.run(QStringLiteral("delete from %1 where MergeId=@m").arg(QLatin1String(table)), {{QStringLiteral("m"), mergeId}});
    q.run(QStringLiteral("delete from MergeRecord where Ids=@m"), {{QStringLiteral("m"), mergeId}});
    transaction.commit();
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Kept separate

namespace {

// Calls each once per pair, smaller id first, whatever the order and repeats in the list: 7, 3, 7,
// 5 gives 3 and 5, 3 and 7, 5 and 7. The order matches how KeptSeparate stores its pairs; without
// it a delete would miss rows.
template <typename Each>
void forEachPair(const QList<qint64>& cards, Each each)
{
    QList<qint64> sorted = cards;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        for (int j = i + 1; j < sorted.size(); ++j)
            each(sorted[i], sorted[j]);
}

} // namespace

namespace {
// Runs the statement once for every pair of the cards (@a the smaller Ids), in one transaction.
void execForEachPair(Database& db, const QString& sql, const QList<qint64>& cards)
{
    Transaction transaction(db);
    Statement statement(db, sql);
    forEachPair(cards, [&](qint64 a, qint64 b) {
        statement.reset();
        statement.bindAll({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
        statement.step();
    });
    transaction.commit();
}
} // namespace

void keepSeparate(Database& db, const QList<qint64>& cards)
{
    // Every pair of the list gets a row, so three cards give three rows and four cards give six.
    execForEachPair(db, QStringLiteral("insert or ignore into KeptSeparate (Card1, Card2) values (@a, @b)"), cards);
}

void removeKeepSeparate(Database& db, const QList<qint64>& cards)
{
    execForEachPair(db, QStringLiteral("delete from KeptSeparate where Card1=@a and Card2=@b"), cards);
}

QList<QPair<qint64, qint64>> keptSeparatePairs(Database& db)
{
    QList<QPair<qint64, qint64>> out;
    Statement st(db, QStringLiteral("select Card1, Card2 from KeptSeparate order by Card1, Card2"));
    while (st.step())
        out.append({st.value(0).toLongLong(), st.value(1).toLongLong()});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Groups

namespace {

// Keeps numbers 0 to n-1 in disjoint sets, each known by its root. The larger root is hung below
// the smaller, so the root is the smallest member: after joining 2 with 5 and 5 with 1, all three
// have root 1.
class UnionFind {
public:
    explicit UnionFind(int n)
        : m_parent(size_t(n))
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }
    int find(int x)
    {
        while (m_parent[size_t(x)] != x) {
            // Lets each visited element skip one step, which keeps the chains short without
            // changing any root.
            m_parent[size_t(x)] = m_parent[size_t(m_parent[size_t(x)])];
            x = m_parent[size_t(x)];
        }
        return x;
    }
    void unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            m_parent[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> m_parent;
};

struct Component {
    QList<qint64> cards;
    // One bit for each field in which at least one pair of the component agrees, as given by
    // duplicateFieldBit.
    quint32 fields = 0;
};

DuplicateFields fieldsOf(quint32 bits, const DuplicateFields& chosen)
{
    DuplicateFields out;
    // Turns the bits back into a list, in the order the caller chose the fields.
    for (DuplicateField f : chosen)
        if ((bits & duplicateFieldBit(f)) && !out.contains(f))
            out << f;
    return out;
}

// A component holding a kept-separate pair, split again by testing its pairs one by one.
QList<Component> splitComponent(Database& db, const Component& component, const DuplicateFields& chosen, bool useAnd,
    const QSet<QPair<qint64, qint64>>& kept)
{
    // The constant comes first so that each field can be added with a leading comma; the field
    // values therefore start at column 1.
    QString sql = QStringLiteral("select 1");
    for (DuplicateField f : chosen)
        sql += QStringLiteral(", ") + duplicateColumn(f);
    Statement st(db, sql + QStringLiteral(" from BusinessCard where Ids=@Ids"));
    QList<QStringList> values;
    for (qint64 c : component.cards) {
        st.reset();
        st.bind(QStringLiteral("Ids"), c);
        QStringList v;
        if (st.step())
            for (int i = 1; i < st.columnCount(); ++i)
                v << (st.value(i).isNull() ? QString() : st.value(i).toString());
        values << v;
    }
    const int n = int(component.cards.size());
    UnionFind sets(n);
    std::vector<std::pair<std::pair<int, int>, quint32>> pairs;
    // Tests every pair once, n(n-1)/2 in all, so 50 cards take 1225 tests. This is why only
    // components with a kept-separate pair come here.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const qint64 a = std::min(component.cards[i], component.cards[j]);
            const qint64 b = std::max(component.cards[i], component.cards[j]);
            // A kept pair is not linked directly, however much the two cards have in common.
            if (kept.contains({a, b}))
                continue;
            const quint32 bits = duplicatePairFields(values[i], values[j], chosen, useAnd);
            if (bits) {
                sets.unite(i, j);
                pairs.push_back({{i, j}, bits});
            }
        }
    QHash<int, Component> byRoot;
    for (int i = 0; i < n; ++i)
        byRoot[sets.find(i)].cards << component.cards[i];
    // The fields are added once all pairs are joined, because a root found earlier could still
    // have changed.
    for (const auto& [pair, bits] : pairs)
        byRoot[sets.find(pair.first)].fields |= bits;
    QList<Component> out;
    // Cards left alone are dropped. The hash gives no fixed order; findMergeGroups sorts the
    // groups at the end.
    for (const Component& c : byRoot)
        if (c.cards.size() >= 2)
            out << c;
    return out;
}

} // namespace

// Asks for the links between duplicates, joins linked cards into components, splits those holding
// a kept-separate pair and sorts what is left. Cards need not all match each other: if 1 matches 2
// and 2 matches 3, the three form one group. When the link search returns nothing, nullopt is
// passed on, which differs from an empty list of groups.
std::optional<QList<MergeGroup>> findMergeGroups(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress)
{
    DuplicateFields chosen;
    for (DuplicateField f : fields)
        if (!chosen.contains(f))
            chosen << f;
    const std::optional<QList<DuplicateLink>> links = findDuplicateLinks(db, chosen, useAnd, progress);
    if (!links)
        return std::nullopt;

    // The linked cards, ascending, and each link as two positions among them.
    std::vector<qint64> cardOf;
    cardOf.reserve(size_t(links->size()) * 2);
    for (const DuplicateLink& link : *links) {
        cardOf.push_back(link.first);
        cardOf.push_back(link.second);
    }
    std::sort(cardOf.begin(), cardOf.end());
    cardOf.erase(std::unique(cardOf.begin(), cardOf.end()), cardOf.end());
    auto indexOf = [&](qint64 ids) {
        const auto it = std::lower_bound(cardOf.begin(), cardOf.end(), ids);
        // Gives -1 for a card without any link, which the kept-separate pairs and the full table
        // scan below can ask for.
        return it != cardOf.end() && *it == ids ? int(it - cardOf.begin()) : -1;
    };
    const int n = int(cardOf.size());
    UnionFind sets(n);
    std::vector<std::pair<int, int>> linkIndexes;
    linkIndexes.reserve(size_t(links->size()));
    for (const DuplicateLink& link : *links) {
        linkIndexes.push_back({indexOf(link.first), indexOf(link.second)});
        sets.unite(linkIndexes.back().first, linkIndexes.back().second);
    }

    // Components by their root; cards come in ascending order.
    std::vector<int> componentOf(size_t(n), -1);
    QList<Component> found;
    for (int i = 0; i < n; ++i) {
        const int root = sets.find(i);
        // Positions are visited in ascending order and a root is the smallest of its set, so the
        // first visit to a component is its root.
        if (componentOf[size_t(root)] < 0) {
            componentOf[size_t(root)] = int(found.size());
            found.append(Component{});
        }
        found[componentOf[size_t(root)]].cards << cardOf[size_t(i)];
    }
    for (int i = 0; i < int(links->size()); ++i)
        found[componentOf[size_t(sets.find(linkIndexes[size_t(i)].first))]].fields |= (*links)[i].fields;

    // Kept-separate pairs inside one component take it apart again.
    QSet<QPair<qint64, qint64>> kept;
    QSet<int> toSplit;
    for (const auto& pair : keptSeparatePairs(db)) {
        const int a = indexOf(pair.first), b = indexOf(pair.second);
        // A pair matters only if both cards ended up in the same component; otherwise the two are
        // apart already.
        if (a < 0 || b < 0 || sets.find(a) != sets.find(b))
            continue;
        kept.insert(pair);
        toSplit.insert(componentOf[size_t(sets.find(a))]);
    }
    QList<Component> components;
    for (int c = 0; c < int(found.size()); ++c) {
        if (toSplit.contains(c))
            components << splitComponent(db, found[c], chosen, useAnd, kept);
        else if (found[c].cards.size() >= 2)
            components << found[c];
    }

    // Ordered by their smallest card number.
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    std::vector<qint64> number(size_t(n), kNone);
    {
        qsizetype grouped = 0;
        for (const Component& c : components)
            grouped += c.cards.size();
        // With more than 2000 grouped cards the whole table is read once instead of looking up
        // each card. Both ways fill the same array.
        if (grouped > 2000) {
            Statement st(db, QStringLiteral("select Ids, Card_ID from BusinessCard"));
            sqlite3_stmt* h = st.handle();
            while (st.step()) {
                const int i = indexOf(sqlite3_column_int64(h, 0));
                // Cards outside the links are skipped. A NULL number leaves kNone in place instead
                // of turning into 0, which would sort first.
                if (i >= 0 && sqlite3_column_type(h, 1) != SQLITE_NULL)
                    number[size_t(i)] = sqlite3_column_int64(h, 1);
            }
        } else {
            Statement st(db, QStringLiteral("select Card_ID from BusinessCard where Ids=@Ids"));
            for (const Component& c : components)
                for (qint64 ids : c.cards) {
                    st.reset();
                    st.bind(QStringLiteral("Ids"), ids);
                    if (st.step() && !st.value(0).isNull())
                        number[size_t(indexOf(ids))] = st.value(0).toLongLong();
                }
        }
    }
    QList<std::pair<std::pair<qint64, qint64>, int>> order;
    for (int c = 0; c < int(components.size()); ++c) {
        // Sorted again because the smallest id is read with first() below and serves as the second
        // sort key.
        std::sort(components[c].cards.begin(), components[c].cards.end());
        qint64 smallest = kNone;
        for (qint64 ids : components[c].cards)
            smallest = std::min(smallest, number[size_t(indexOf(ids))]);
        // A group with card numbers 7 and 3 is sorted by 3 and goes before one whose smallest is
        // 5. Groups without any number carry kNone and come last, in the order of their smallest
        // ids.
        order.append({{smallest, components[c].cards.first()}, c});
    }
    std::sort(order.begin(), order.end());
    QList<MergeGroup> groups;
    groups.reserve(order.size());
    for (const auto& entry : order)
        groups << MergeGroup{components[entry.second].cards, fieldsOf(components[entry.second].fields, chosen)};
    return groups;
}

} // namespace vlm
