#pragma once
// What the card editor does to a card without its widgets: the queries it runs, the defaults
// of a new card, the copy for a card of the same company, letter-case conversion of fields,
// the e-mail check, the addresses handed to the browser and the mail program, and the card's
// image row.

#include "foundation/DataSet.h"
#include "foundation/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace vlm::CardEditing {

// The editor's card query; the opener's condition (" where ...", or empty) follows it directly.
QString cardQuery();
// The contact notes and the image row of one card; both take the card's Ids as @CardIds.
QString notesQuery();
QString imageQuery();
QVariantMap cardKeyParams(qint64 cardIds);

// The number a new card starts with: the highest card number plus one, 1 in an empty table.
int nextCardNumber(Database& db);
// The trash category's id, or 0 when the category table has none (the card then belongs to no
// category, but is still marked as deleted).
int trashCategoryOrZero(Database& db);

// The company columns a card of the same company starts with, in the order they are read.
QStringList sameCompanyColumns(bool withMemo);
// The values of those columns in the current row.
QVariantMap readColumns(const DataSet& card, const QStringList& columns);
// Writes the values into the row being edited or inserted.
void writeColumns(DataSet& card, const QVariantMap& values);

// The columns a person fills in. A card whose every one of them is empty or blank holds nothing
// worth storing: the card number, the category and the target flag are the editor's defaults.
const QStringList& contentColumns();
bool isEmptyCard(const DataSet& card);

// The columns "Convert Whole Record" converts, in order. The postcode is not among them.
const QStringList& wholeRecordColumns();
// Converts the given columns of the row being edited or inserted with ConvertCase; a column
// that comes out empty is stored as null, as an emptied field is.
void convertColumns(DataSet& card, const QStringList& columns, int mode);
QVariant convertedValue(const QVariant& value, int mode);

// Leading and trailing blanks and control characters removed.
QString trimmedText(const QString& text);
// An address passes when it holds an "@" and no blank; the empty text fails.
bool emailLooksRight(const QString& trimmedAddress);

// A mail link (mailLink) to the address with blanks around it removed, so that characters such
// as "?" or "#" typed into the address stay part of it; an empty URL for a blank address.
QUrl mailUrl(const QString& address);
// The web address as typed, with "http://" in front when it names no scheme; an empty URL for
// a blank address.
QUrl webUrl(const QString& address);

// "W:640  H:400"
QString pictureSizeText(int width, int height);

// Opens imageRow on the image row of the card (no row when the card has none).
void openImageRow(DataSet& imageRow, qint64 cardIds);
// Stores the JPEG bytes in the card's image row, appending the row when the card has none.
// imageRow must be open on that card's row (openImageRow).
void storeImage(DataSet& imageRow, qint64 cardIds, const QByteArray& jpeg);

} // namespace vlm::CardEditing
