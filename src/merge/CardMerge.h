#pragma once
// Merging cards that stand for the same person or company: the groups a duplicate check finds,
// the proposal for one group (which card survives, what every field becomes), the merge itself
// and its undo, and the pairs the user keeps separate.
//
// Nothing of a merged card is lost: a value that has no free place on the surviving card goes
// into its memo as a labelled line, notes move to the survivor, pictures the survivor does not
// take are kept with the merge record. The merged-away cards leave the card table (they are not
// in the trash box) and come back, with their ids, card numbers and every value, when the merge
// is undone. A merge and an undo are one transaction each.

#include "foundation/Database.h"
#include "search/Duplicates.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <tuple>

namespace vlm {

// The tables that keep merge records and kept-separate pairs; made in files older than them
// (safe to call on every open).
void ensureMergeTables(Database& db);

// ---------------------------------------------------------------------------------------------
// Groups

struct MergeGroup {
    QList<qint64> cards; // Ids, ascending; at least two
    DuplicateFields matched; // the chosen fields through which its cards are linked; empty for a
                             // group made from cards the user picked
};

// The groups after a duplicate check with these fields and linker: the cards are linked as the
// check links them (one card's value contains the other's, in all fields with AND, in one with
// OR), and a group is each connected set of two or more cards. A pair kept separate is no link.
// Ordered by their smallest card number. nullopt when cancelled through progress.
std::optional<QList<MergeGroup>> findMergeGroups(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress = {});

// ---------------------------------------------------------------------------------------------
// The fields of a card as the merge treats them

enum class MergeFieldKind {
    Single, // one value survives; the others become memo lines
    Multi,  // slots of one kind (telephones, e-mails, ...): every distinct value once
    Memo,   // the memo: the cards' memos joined, then the lines of values without a place
};

struct MergeField {
    QString key;    // a BusinessCard column, or "Picture" for the card picture
    QString label;  // shown in the window and used in memo lines ("Tel", "Company", ...)
    MergeFieldKind kind;
    QStringList slotColumns; // for Multi: the columns of the kind in order (Tel0, Tel1); else {key}
                             // (not "slots": that is a keyword of Qt's signals and slots)
};

// Every field the window shows, in its order (multi-valued kinds once, with their slots).
const QList<MergeField>& mergeFields();

// ---------------------------------------------------------------------------------------------
// The proposal for one group

class MergePlan {
public:
    // Reads the cards (two or more existing Ids) and proposes: the survivor is the most complete
    // card (most filled fields, then the newest edit date, then the lowest card number).
    // Throws DbError when fewer than two of the cards exist.
    static MergePlan propose(Database& db, const QList<qint64>& cards);

    QList<qint64> cards() const; // in the order they were given, without those taken out
    qint64 survivor() const;
    void setSurvivor(qint64 ids); // resets the choices of single-valued fields to its values
    // Takes a card out of the group; false when that would leave fewer than two cards or it is
    // the survivor (choose another survivor first).
    bool takeOut(qint64 ids);

    // A card's value of a field (for Multi the slot values joined by "; ", for Picture "Yes" or
    // empty), as the window shows it in the card's column.
    QString shownValue(qint64 ids, const QString& key) const;
    // The card number and the composed name of a card, for column headings.
    QString cardHeading(qint64 ids) const;

    // Single-valued fields: the distinct values the cards hold (equal after removing blanks and
    // punctuation, letter case ignored, count as one), the survivor's first, then in card order;
    // empty values are not listed. chosen() is the index of the value the merged card takes
    // (-1 when no card has one).
    QStringList choices(const QString& key) const;
    int chosen(const QString& key) const;
    void choose(const QString& key, int index);

    // The merged card: every column of the survivor as it will be written (multi-valued slots
    // filled, memo with its added lines, search keys and full name made again), and the lines
    // added to the memo ("Tel: +49 30 1234567").
    QVariantMap mergedValues() const;
    QStringList memoLines() const;
    // The card whose picture the survivor takes (0 when none has one).
    qint64 pictureFrom() const;

private:
    friend qint64 mergeCards(Database& db, const MergePlan& plan);
    struct Impl;
    std::shared_ptr<Impl> d;
};

qint64 mergeCards(Database& db, const MergePlan& plan);

// ---------------------------------------------------------------------------------------------
// Writing and taking back

// Merges as planned, in one transaction: the survivor gets the merged values, notes of the
// other cards move to it, the chosen picture goes to it and the others are kept with the record,
// the other cards leave the card table. Returns the merge record's id. Throws DbError (nothing
// changed) when a card changed or went since the plan was read.
qint64 mergeCards(Database& db, const MergePlan& plan);

struct MergeRecordInfo {
    qint64 id = 0;
    QDateTime when;
    qint64 survivor = 0;
    QString survivorHeading; // card number and name, as they were after the merge
    QStringList mergedHeadings; // the merged-away cards, the same way
};

// The merges that can still be taken back, newest first.
QList<MergeRecordInfo> pastMerges(Database& db);

struct UndoOutcome {
    // Fields of the survivor changed after the merge: their later values are kept on the
    // restored survivor (labels, in field order).
    QStringList keptLaterEdits;
    // Cards whose card number had been given to another card since: they came back with the
    // next free number (Ids, old number, new number).
    QList<std::tuple<qint64, qint64, qint64>> renumbered;
};

// Takes a merge back in one transaction: the merged-away cards return with their ids, card
// numbers and values, their notes and pictures go back to them, the survivor returns to its
// values before the merge except for fields edited since (see UndoOutcome). The record is then
// removed. Throws DbError with a text for the user when it cannot (the survivor was deleted or
// merged away since).
UndoOutcome undoMerge(Database& db, qint64 mergeId);

// ---------------------------------------------------------------------------------------------
// Kept separate

// Marks every pair of these cards as different people: no merge group links them again. A
// merge passes the marks of the cards merged away on to the survivor (its undo takes them back).
void keepSeparate(Database& db, const QList<qint64>& cards);
// Removes the marks between every pair of these cards.
void removeKeepSeparate(Database& db, const QList<qint64>& cards);
// The marked pairs (smaller Ids first), ordered.
QList<QPair<qint64, qint64>> keptSeparatePairs(Database& db);

} // namespace vlm
