#pragma once
// What the card list and the category tree do to the database, without windows: the list
// queries, quick find, the letter filter, the counts line, moving cards to and from the trash
// box, deleting them for good, and the category checks.

#include "foundation/DataSet.h"
#include "foundation/Database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vlm {

// The root item and the trash box of the category tree.
inline constexpr int kRootItemId = 1;
inline constexpr int kTrashBoxId = 2;

// A list query: its condition and ordering (starting with " where ..." or empty) and the
// values of its parameters. The condition travels with its values.
struct CardQuery {
    CardQuery() = default;
    CardQuery(QString cond, QVariantMap values = {}, std::function<void()> reload = {})
        : condition(std::move(cond)), params(std::move(values)), beforeReload(std::move(reload))
    {
    }

    QString condition;
    QVariantMap params;
    // Work that must run before the query is loaded again, so that a reload shows what is
    // true now: a duplicate check finds the doubles again and refills the table its condition
    // names. Empty for plain conditions. The first load is done by whoever made the query.
    std::function<void()> beforeReload;
    // The tree item whose cards the query lists; 0 for searches and other lists.
    int itemId = 0;
    QString sql() const;
};

namespace CardList {

// Every column of BusinessCard, in table order, under the alias a.
QString selectAll();

// Points the data set at the list query. Its keys are read when it opens and the rows as they
// are shown, so that a list of any length opens at once. select is the query's
// "select ... from BusinessCard a" part.
void applyQuery(DataSet& ds, const CardQuery& query, const QString& select = selectAll());

CardQuery rootItem();               // every live card by card number
CardQuery trashBox();               // cards in the trash box
CardQuery category(int categoryId); // cards filed directly under the category
// The list for a tree item: root, trash box or a category; the query names the item.
CardQuery forItem(int itemId);
// The longest text a search looks for; a longer one is refused with searchTextTooLong().
inline constexpr int kMaxSearchTextLength = 1000;
QString searchTextTooLong();

// Every card, those in the trash box too, with any of 21 columns like %text% (letter case
// ignored); '%' and '_' typed by the user are wildcards. Ordered by card number.
CardQuery quickFind(const QString& text);
// Makes the in-memory copy that quick find searches, if not made yet (about half a second at
// 100,000 cards), so that the first search answers at once too.
void prepareQuickFind(Database& db);
// The same search written as one LIKE a column joined by OR (for comparisons).
QString quickFindOrCondition();

// "Business Card: Type: n Cards: n Deleted: n"; the type part is left out while the category
// list is closed, the cards part while the card list is closed.
QString countsLine(Database& db, bool categoriesOpen, bool listOpen);

// The trash box item's id, looked up as the moving commands do.
int trashBoxItemId(Database& db);

// A card is in the trash box when its state is below zero; empty counts as live.
bool isDeletedState(const QVariant& recState);

// Deletes a card with its contact notes and image, in one transaction.
void deleteForGood(Database& db, qint64 ids);
// Moves a card into the trash box.
void moveToTrash(Database& db, qint64 ids, int trashId);
// Deletes every card in the trash box with their notes and images; returns how many.
int emptyTrash(Database& db);
// Files the cards under the item (into the trash box when it is the trash box item, restoring
// them from it otherwise); the keys come from the list, never from typed text.
int moveCards(Database& db, const QList<qint64>& ids, int targetId, bool targetIsTrash);
// The condition naming dragged cards: "((Ids=1) or (Ids=7))".
QString dragCondition(const QList<qint64>& ids);

// Letter bar: the field choices and their columns.
struct FilterField {
    QString caption;
    QString column;
};
const QList<FilterField>& filterFields();
// A predicate for the loaded rows: the column's value starts with the letter of tag 1..26
// (A..Z, either case) or, for tag 0, with a digit.
DataSet::Filter letterFilter(const DataSet& ds, const QString& column, int tag);

// Category tree checks; each returns the refusal text, or an empty text when allowed.
QString refuseNewItem(bool systemItem);
QString refuseNewSubitem(const QString& memo);
QString refuseEdit(bool systemItem);
QString refuseDelete(Database& db, int id, int pid, bool systemItem);
// Inserts a category "New Item" under parentId; returns its id.
int addCategory(Database& db, int parentId);

} // namespace CardList
} // namespace vlm
