/*
 * Holds the wording, table names and queries of four lookup lists as data, with the rules they
 * share for show order. A caller picks a LookupList by kind through lookupList and passes it to
 * nextShowOrder, which runs that list's own maximum query to propose a number for a new record.
 * storedShowOrder works the other way, turning what was typed into a value to store or a refusal.
 * The table is built once and handed out by const reference, so every caller sees the same texts.
 */
#include "admin/LookupLists.h"

#include <limits>

namespace vlm {

namespace {

// The order is add, edit, delete, save, cancel, close. kHintsWithKeys follows the same order, so a
// change of position in one list must be made in the other.
const QStringList kPlainHints{
    QStringLiteral("Add a New Record"),    QStringLiteral("Edit Current Record"),
    QStringLiteral("Del Current Record"),  QStringLiteral("Save Current Record"),
    QStringLiteral("Cancel Current Record"), QStringLiteral("Close the Window"),
};

const QStringList kHintsWithKeys{
    QStringLiteral("Add a New Record(Alt-N)"),      QStringLiteral("Edit Current Record(Alt-E)"),
    QStringLiteral("Del Current Record(Alt-D)"),    QStringLiteral("Save Current Record(Alt-S)"),
    QStringLiteral("Cancel Current Record (Alt-C)"), QStringLiteral("Close the Window(Alt-L)"),
};

const QString kDeleteCurrent = QStringLiteral("Do you Confirm to Delete Current Item?");

const std::array<LookupList, 4>& lists()
{
    // Built on the first call, copying the hint and question constants above, so that call must
    // come after those constants are constructed. Each entry fills LookupList by position: a field
    // added to or moved in the struct means changing all four entries.
    static const std::array<LookupList, 4> all{{
        {LookupKind::TitleType, QStringLiteral("Frm_TitleType"), QStringLiteral("TitleType"),
         QStringLiteral("Title_Name"), QStringLiteral("Code_order"),
         QStringLiteral("select Ids, Title_Name,code_order from TitleType  order by Code_order "),
         QStringLiteral("Select max(code_order) as MaxID from TitleType"),
         QStringLiteral("Position List Setup"), QStringLiteral("Position List Setup"),
         QStringLiteral("Position"), QStringLiteral("&Position"), kDeleteCurrent, kPlainHints, false,
         {QStringLiteral("Descriptiont:"), QStringLiteral("  Position type is Contacter's "),
          QStringLiteral("Position."), QStringLiteral("  Show Order is ListBox Item's "),
          QStringLiteral("Order.")}},
        {LookupKind::ImpLevel, QStringLiteral("Frm_ImporanceLevelType"), QStringLiteral("ImpLevel"),
         QStringLiteral("ImpLevel_Name"), QStringLiteral("Code_Order"),
         QStringLiteral("select Ids, ImpLevel_Name, Code_Order from ImpLevel  order by Code_order "),
         QStringLiteral("Select max(code_order) as MaxID from ImpLevel"),
         QStringLiteral("Importance Level Setup"), QStringLiteral("Importance Level Setup"),
         QStringLiteral("Importance Level Name"), QStringLiteral("Importance &Level  Name"),
         QStringLiteral("Do you Confirm to Delete the Item?"), kHintsWithKeys, true,
         {QStringLiteral("Description::"), QStringLiteral("  Importance Level List....."), QString()}},
        {LookupKind::InfoFromType, QStringLiteral("Frm_InfoFromType"), QStringLiteral("InfoFromType"),
         QStringLiteral("InfoFrom_Name"), QStringLiteral("Code_order"),
         QStringLiteral("select Ids, InfoFrom_Name,code_order from InfoFromType  order by Code_order "),
         QStringLiteral("Select max(code_order) as MaxID from InfoFromType"),
         QStringLiteral("Info From Type Setup"), QStringLiteral("Info From List Setup"),
         QStringLiteral("InfoForm"), QStringLiteral("&Info From Type"), kDeleteCurrent, QStringList(), false,
         {QStringLiteral("Description:"), QStringLiteral("  Info From type is Business  "),
          QStringLiteral("Card Info From ."), QStringLiteral("  Show Order is ListBox Item's "),
          QStringLiteral("Order.")}},
        {LookupKind::ActionType, QStringLiteral("Frm_ActionType"), QStringLiteral("ActionType"),
         QStringLiteral("Action_Name"), QStringLiteral("Code_order"),
         QStringLiteral("select Ids, Action_Name,code_order from ActionType  order by Code_order "),
         QStringLiteral("Select max(code_order) as MaxID from ActionType"),
         QStringLiteral("Action Type List Setup"), QStringLiteral("Action Type List Setup"),
         QStringLiteral("Action Type"), QStringLiteral("&Action Type"), kDeleteCurrent, kPlainHints, false,
         {QStringLiteral("Descriptiont:"), QStringLiteral("  Action Type is  Reminder "),
          QStringLiteral("  Action Type and Contact "), QStringLiteral(" History Action Type"), QString(),
          QStringLiteral("  Show Order is ListBox Item's "), QStringLiteral("Order.")}},
    }};
    return all;
}

} // namespace

const LookupList& lookupList(LookupKind kind)
{
    // Entries are found by their kind, not by index, so their order in the table is free.
    for (const LookupList& list : lists()) {
        if (list.kind == kind)
            return list;
    }
    return lists().front(); // every kind is in the table; this line is never reached
}

int nextShowOrder(Database& db, const LookupList& list)
{
    // The maximum over an empty table is null, which leaves isNumber false and makes the first
    // order 1.
    const QVariant highest = db.scalar(list.maxQuery);
    bool isNumber = false;
    const qint64 value = highest.isNull() ? 0 : highest.toLongLong(&isNumber);
    // A highest value that is not a number counts as 0 as well: 7 leads to 8, while "abc" leads to
    // 1.
    const qint64 base = isNumber ? value : 0;
    constexpr qint64 kMax = std::numeric_limits<qint32>::max();
    // The sum is made in 64 bits and capped to fit an int, so a highest order of 2147483647 gives
    // the same number again instead of wrapping to a negative one.
    return int(std::min(base + 1, kMax));
}

// There are three outcomes to tell apart: an optional holding a null QVariant means no order was
// given, one holding an int is the order, and an empty optional means the input is refused.
// Testing only whether the optional has a value does not show that there is a number.
std::optional<QVariant> storedShowOrder(const QVariant& typed)
{
    if (typed.isNull())
        return QVariant();
    if (typed.typeId() == QMetaType::Int)
        return typed;
    const QString text = typed.toString().trimmed();
    // Blank input counts as no order, the same as null, and is not an error.
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    // Base 10 is fixed, so "010" is read as 10 and "0x10" is refused, as are "2.5" and numbers too
    // large for an int.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return QVariant(value);
}

QString lookupCounterText(int position, int count)
{
    // Position 3 of 12 reads "Records: 3/12"; both numbers are shown as given, with no range
    // check.
    return QStringLiteral("Records: %1/%2").arg(position).arg(count);
}

} // namespace vlm
