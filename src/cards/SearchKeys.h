#pragma once
// Search keys and the composed full name written with every card, so that the same person,
// company, number or address written with other spacing or punctuation compares equal or
// contained.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <utility>

namespace vlm {

class DataSet;

// mode (blanks trimmed, letter case ignored): "S" removes blanks and ASCII punctuation, "N"
// removes digits, "SN" both; any other mode returns the text unchanged. Letter case and
// every other character are kept.
QString MakeSearchKey(const QString& text, const QString& mode);

// First name, a blank, last name, trimmed of blanks and control characters at both ends. Names
// in Chinese, Japanese or Korean script are written family name first without a blank
// ("山田太郎").
QString composeFullName(const QString& firstName, const QString& lastName);

// The texts a card's keys are made from (a null field is an empty text) ...
struct SearchKeySource {
    QString firstName, lastName, nickName;
    QString companyName0, companyName1, companyAddress;
    QString tel0, tel1, fax0, fax1, email0, email1, website;
};

// ... and what is made from them; an empty result stands for a value stored as null.
struct SearchKeyValues {
    QString fullName;
    QString tName, tcName, tcAddr, tTel, tFax, tEmail, tWebsite;
};

// FullName and the seven keys of one card.
SearchKeyValues computeSearchKeys(const SearchKeySource& card);

// The card columns the source texts come from, in the order of SearchKeySource's members.
const QStringList& searchKeySourceColumns();
// The source texts read through text(column) (a null field reads as an empty text).
SearchKeySource searchKeySource(const std::function<QString(const QString& column)>& text);
// FullName and the seven keys with the column each is stored in, in the order they are
// written; an empty key or name is null, so a missing value never matches.
QList<std::pair<QString, QVariant>> searchKeyColumnValues(const SearchKeySource& card);

// Computes FullName and the seven keys of the data set's current row (edit or insert state)
// from its fields. An empty key is stored as null, so a missing value never matches.
void fillSearchKeys(DataSet& card);

} // namespace vlm
