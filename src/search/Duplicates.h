#pragma once
// The duplicate check: which cards look like doubles of other cards, compared field by field
// by containment of one card's value in the other's (instr, both directions).
//
// Two ways to get the same answer:
//   duplicateCondition()    the SQL condition for the card list, " where " + condition after
//                           CardList::selectAll() (alias a). Every card is compared with every
//                           other card inside the database engine, so it costs the square of
//                           the number of cards.
//   findCardsWithDoubles()  the same set of cards, found with a multi-pattern automaton over
//                           all values of a field and hashing, in time that grows with the data.
//                           Its result goes to the card list through duplicateListCondition().
//
// Both consider every card, those in the trash box too, on both sides of a comparison.

#include "foundation/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vlm {

enum class DuplicateField { Name, CompanyName, CompanyAddress, Tel, Fax, Email, Msn, Icq, Aim };

// The chosen fields in the order of the window's condition list.
using DuplicateFields = QList<DuplicateField>;

// The entries of the window's field list, in order: "Name", "Company Name", "Company Address",
// "Tel", "Fax", "Email", "MSN", "ICQ", "AIM".
const QStringList& duplicateEntries();
// The field an entry names (compared in upper case); nullopt for an unknown text.
std::optional<DuplicateField> duplicateFieldForEntry(const QString& entry);
// The BusinessCard column compared for the field: a search key, or Msn, ICQ, AIM as stored.
QString duplicateColumn(DuplicateField field);

// The condition listing every card that has a double, for the chosen fields joined by AND
// (useAnd) or OR: a card qualifies when one other card contains its value in all (AND) or in
// some (OR) of the fields, or when one other card's values are all (AND) or partly (OR)
// contained in its own. Built from constant texts only. Empty when no field is chosen.
QString duplicateCondition(const DuplicateFields& fields, bool useAnd);

// Progress of the fast check: called now and then with the work done so far out of the total;
// returning false cancels the check.
using DuplicateProgress = std::function<bool(int done, int total)>;

// The Ids of the cards the duplicate condition lists, in ascending order, found without
// comparing every pair of cards. nullopt when cancelled through progress. An empty field list
// gives an empty list.
std::optional<QList<qint64>> findCardsWithDoubles(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress = {});

// One link between two cards the check pairs (by their Ids), with the chosen fields through
// which they are paired: bit duplicateFieldBit(field) for each.
struct DuplicateLink {
    qint64 first = 0;
    qint64 second = 0;
    quint32 fields = 0;
};

inline quint32 duplicateFieldBit(DuplicateField field)
{
    return 1u << unsigned(field);
}

// Links between the cards the check pairs, enough to connect them as the pairs do: cards with an
// equal value come as a chain, not as every pair. Every card findCardsWithDoubles lists is in a
// link, and no other card. In no particular order; nullopt when cancelled through progress.
std::optional<QList<DuplicateLink>> findDuplicateLinks(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress = {});

// Whether the check pairs two cards, given their values of the compared columns (in the order
// of fields; a null or blank text is no value): the fields that pair them (all chosen ones with
// AND), 0 when they are no pair.
quint32 duplicatePairFields(
    const QStringList& first, const QStringList& second, const DuplicateFields& fields, bool useAnd);

// Hands a list of cards to the card list: the ids are written to the connection's temporary
// table DupIds (replacing what an earlier check left there) and the condition returned,
// "a.Ids in (select Ids from DupIds)", is appended as " where " + condition to
// CardList::selectAll(), so the list reloads with its full column list. The table lives as long
// as the connection; no id is spliced into the query text.
QString duplicateListCondition(Database& db, const QList<qint64>& ids);

} // namespace vlm
