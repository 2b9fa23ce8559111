#pragma once
// The four lookup lists whose names the drop-down lists offer: positions, importance levels,
// information sources and contact kinds. One table tells them apart (table, columns, queries
// and the texts of their setup window); the rest is what every list shares: the show order a
// new entry is given, the check of a typed show order, and the record counter.

#include "foundation/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace vlm {

enum class LookupKind { TitleType, ImpLevel, InfoFromType, ActionType };

struct LookupList {
    LookupKind kind;
    QString formName;       // object name of the setup window
    QString table;
    QString nameField;
    QString orderField;     // the show order column, spelled as the grid binds it
    QString showQuery;      // every entry, in show order
    QString maxQuery;       // the highest stored show order, as MaxID
    QString caption;        // window caption
    QString headerText;     // the strip across the top of the window
    QString gridCaption;    // caption of the name column
    QString nameLabel;      // label of the name box, with its mnemonic
    QString deleteQuestion;
    QStringList hints;      // New, Edit, Del, Save, Cancel, Close; empty when the buttons have none
    bool navigatorHints;    // the prior and next buttons show their hints
    QStringList note;       // the description beside the edit boxes, line by line
};

inline constexpr std::array<LookupKind, 4> kLookupKinds{LookupKind::TitleType, LookupKind::ImpLevel,
                                                        LookupKind::InfoFromType, LookupKind::ActionType};

const LookupList& lookupList(LookupKind kind);

// The show order proposed for a new entry: the highest order stored in the list's table plus 1,
// so 1 for an empty table. Only stored rows count; a highest order that is not a number counts
// as 0, and the proposal never goes past the largest 32-bit number.
int nextShowOrder(Database& db, const LookupList& list);

// A show order as it is to be stored, from what the order box holds: nothing (or only spaces)
// is no order (null), a whole number within 32 bits is that number. Anything else is refused
// (nullopt), since the lists sort by this column as a number.
std::optional<QVariant> storedShowOrder(const QVariant& typed);

// "Records: <position>/<count>".
QString lookupCounterText(int position, int count);

} // namespace vlm
