#pragma once
// The advanced search without its window: the condition made from the values of the search
// form, and the count of the cards it finds. Every typed value travels as a bound parameter;
// only the category key, read from the database, is written into the condition text.

#include "foundation/Database.h"
#include "cards/CardList.h"

#include <QString>
#include <optional>

namespace vlm {

// The memo of the root category, which restricts nothing.
inline const QString kRootCategoryMemo = QStringLiteral("All");

// A category chosen in the form: its key and its memo.
struct FindCategory {
    int id = 0;
    QString memo;
};

// The values of the seventeen fields, in the order of the form.
struct FindValues {
    QString cardId;
    std::optional<FindCategory> category;
    QString name;
    QString companyName;
    QString address;
    QString title;
    QString memo;
    QString tel;
    QString fax;
    QString mobile;
    QString email;
    QString website;
    QString msn;
    QString aim;
    QString icq;
    QString level;
    QString infoFrom;
};

// The text without blanks and control characters at either end.
QString trimBlanks(const QString& text);

// The values as the search takes them: every text trimmed except the origin ("info from"),
// which is matched exactly as typed.
FindValues trimmedForSearch(FindValues values);

// The condition for the values, " Where (..) And (..)", with its parameter values; an empty
// condition when no field restricts anything (then every card is found, those in the trash box
// too). A text field holds for a card when one of its columns contains the value, letter case
// ignored; '%' and '_' in a value act as wildcards, a quote is an ordinary character. The card
// number is compared as text, so 1 finds 1, 10 and 21.
CardQuery findQuery(const FindValues& values);

// How many cards the query finds.
int countFound(Database& db, const CardQuery& query);

} // namespace vlm
