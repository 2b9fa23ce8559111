/*
 * Supplies the queries, column lists and small conversions used when a card is edited, as free
 * functions that share no state apart from two constant lists. The notes and picture queries hold
 * a placeholder for the card's key, which cardKeyParams fills. Card values travel through a
 * DataSet: readColumns copies chosen fields into a map, writeColumns and convertColumns set fields
 * of the current record and leave posting to the caller. For pictures, openImageRow has to run
 * before storeImage, which looks at the opened row to choose between adding and changing.
 */
#include "cards/CardEditing.h"

#include "foundation/DesktopLinks.h"
#include "foundation/PubUnit.h"

namespace vlm::CardEditing {

QString cardQuery()
{
    // There is no where clause, so the text as it stands reads every card; the alias a is there
    // for conditions added behind it.
    return QStringLiteral(
        "select Ids, Card_ID, CardtypeID, NickName, Firstname, LastName, CompanyName0, Fullname,  "
        "CompanyName1, CompanyADD0, CompanyADD1, TitleID, Tel0, Tel1, Fax1, Fax0, MobileNo, Email0, "
        "Email1, Website, Birthday, Memo, BField0, BField1, BField2, BField3, Msn, ICQ,AIM, QQ, Other, "
        "LField0, Lfield1, Lfield2, Lfield3, UserID, Lastdate, TCname, TCAddr, TName, TTel, TFax, "
        "TEmail, Twebsite, ImportanceLevel, TargetFlag, InfoFrom,pid,Recstate,Zipcode0,Zipcode1 "
        "from BusinessCard a");
}

QString notesQuery()
{
    // The list shows the attached file's size; its bytes are read only when the file is
    // opened or saved, in the note editor.
    return QStringLiteral("select ids, CustId, ActiveDate, ActiveType, ActiveMemo, length(ActiveFile) as ActiveFile, "
                          "ActiveZipflag, AFName, AFileFlag,ActiveFileSize from ActiveList  where custid=@CardIds");
}

QString imageQuery()
{
    // storeImage writes BC_IDs and BcImage through this result, so both must stay in the list.
    return QStringLiteral(
        "select ids, BC_IDs, BcImage, photo1, photo2, photo3, photo4, photo5 from BcImage  where BC_IDs=@CardIds");
}

QVariantMap cardKeyParams(qint64 cardIds) { return {{QStringLiteral("@CardIds"), cardIds}}; }

// A highest number of 41 gives 42. Gaps below the maximum are not filled, and nothing is reserved
// until the card is stored.
int nextCardNumber(Database& db)
{
    // max() of an empty table is null, which counts as 0.
    return db.scalar(QStringLiteral("select max(Card_ID) as CardID from BusinessCard")).toInt() + 1;
}

int trashCategoryOrZero(Database& db)
{
    // The row is recognised by these three values, not by a fixed id.
    const QVariant id =
        db.scalar(QStringLiteral("SELECT id FROM CardType WHERE (pid = 0) AND (NoteType = 1) AND (Memo = 'TrashBox')"));
    return id.isNull() ? 0 : id.toInt();
}

// Personal fields such as names, TitleID and MobileNo are left out. Pid is added either way: 11
// columns, or 12 with the memo.
QStringList sameCompanyColumns(bool withMemo)
{
    QStringList columns{QStringLiteral("CompanyName0"), QStringLiteral("CompanyName1"), QStringLiteral("CompanyADD0"),
                        QStringLiteral("Tel0"),         QStringLiteral("Tel1"),         QStringLiteral("Fax0"),
                        QStringLiteral("Fax1"),         QStringLiteral("Email0"),       QStringLiteral("Email1"),
                        QStringLiteral("Website")};
    if (withMemo)
        columns.append(QStringLiteral("Memo"));
    columns.append(QStringLiteral("Pid"));
    return columns;
}

// What counts as content for isEmptyCard; Card_ID, UserID, Lastdate and Pid are not here, so a
// card holding nothing else is still empty.
const QStringList& contentColumns()
{
    static const QStringList columns{
        QStringLiteral("Firstname"), QStringLiteral("LastName"),     QStringLiteral("NickName"),
        QStringLiteral("CompanyName0"), QStringLiteral("CompanyName1"), QStringLiteral("CompanyADD0"),
        QStringLiteral("Zipcode0"),  QStringLiteral("TitleID"),      QStringLiteral("Birthday"),
        QStringLiteral("Tel0"),      QStringLiteral("Tel1"),         QStringLiteral("Fax0"),
        QStringLiteral("Fax1"),      QStringLiteral("MobileNo"),     QStringLiteral("Email0"),
        QStringLiteral("Email1"),    QStringLiteral("Website"),      QStringLiteral("Msn"),
        QStringLiteral("ICQ"),       QStringLiteral("AIM"),          QStringLiteral("Memo"),
        QStringLiteral("ImportanceLevel"), QStringLiteral("InfoFrom")};
    return columns;
}

bool isEmptyCard(const DataSet& card)
{
    for (const QString& column : contentColumns()) {
        if (card.fieldIndex(column) < 0)
            continue;
        const QVariant v = card.value(column);
        // Blanks alone do not count, but a stored 0 does, since its text is "0".
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

QVariantMap readColumns(const DataSet& card, const QStringList& columns)
{
    QVariantMap values;
    // The empty map makes a following writeColumns do nothing.
    if (!card.isOpen() || card.isEmpty())
        return values;
    for (const QString& column : columns)
        values.insert(column, card.value(column));
    return values;
}

void writeColumns(DataSet& card, const QVariantMap& values)
{
    // The map is walked in key order, not in the order of the column list it was read with.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        card.setValue(it.key(), it.value());
}

// The same as contentColumns without Zipcode0, TitleID, Birthday, ImportanceLevel and InfoFrom.
const QStringList& wholeRecordColumns()
{
    static const QStringList columns{
        QStringLiteral("Firstname"), QStringLiteral("LastName"),    QStringLiteral("NickName"),
        QStringLiteral("CompanyName0"), QStringLiteral("CompanyName1"), QStringLiteral("CompanyADD0"),
        QStringLiteral("MobileNo"),  QStringLiteral("Tel0"),        QStringLiteral("Fax0"),
        QStringLiteral("Email0"),    QStringLiteral("Tel1"),        QStringLiteral("Fax1"),
        QStringLiteral("Email1"),    QStringLiteral("Website"),     QStringLiteral("Msn"),
        QStringLiteral("ICQ"),       QStringLiteral("AIM"),         QStringLiteral("Memo")};
    return columns;
}

QVariant convertedValue(const QVariant& value, int mode)
{
    const QString converted = ConvertCase(value.toString(), mode);
    // An empty result is stored as null, not as zero-length text.
    return converted.isEmpty() ? QVariant() : QVariant(converted);
}

void convertColumns(DataSet& card, const QStringList& columns, int mode)
{
    for (const QString& column : columns)
        card.setValue(column, convertedValue(card.value(column), mode));
}

QString trimmedText(const QString& text)
{
    // Other_Control adds code 127 and 128 to 159 to those up to 32. A no-break space (160) stays,
    // unlike with QString::trimmed.
    auto blankOrControl = [](QChar c) { return c.unicode() <= 32 || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blankOrControl(text.at(begin)))
        ++begin;
    // For text of blanks only, begin has already reached end, so this loop stops at once and the
    // result is empty.
    while (end > begin && blankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Expects trimmed text, because a space at either end fails too: "a@b" passes, "a b@c" and empty
// text do not.
bool emailLooksRight(const QString& trimmedAddress)
{
    return trimmedAddress.contains(QLatin1Char('@')) && !trimmedAddress.contains(QLatin1Char(' '));
}

QUrl mailUrl(const QString& address)
{
    const QString trimmed = trimmedText(address);
    return trimmed.isEmpty() ? QUrl() : mailLink(trimmed);
}

// Unlike in mailUrl, an empty address is passed on, and webLink decides the result.
QUrl webUrl(const QString& address) { return webLink(trimmedText(address)); }

QString pictureSizeText(int width, int height) { return QStringLiteral("W:%1  H:%2").arg(width).arg(height); }

void openImageRow(DataSet& imageRow, qint64 cardIds)
{
    imageRow.close();
    imageRow.setSql(imageQuery());
    imageRow.setParams(cardKeyParams(cardIds));
    imageRow.open();
}

// imageRow must be open for this same card: when a row exists, cardIds is not compared with it.
void storeImage(DataSet& imageRow, qint64 cardIds, const QByteArray& jpeg)
{
    if (imageRow.isEmpty()) {
        imageRow.append();
        imageRow.setValue(QStringLiteral("BC_IDs"), cardIds);
    } else {
        imageRow.edit();
    }
    // Only the card picture is set; photo1 to photo5 of an existing row are not touched.
    imageRow.setValue(QStringLiteral("BcImage"), jpeg);
    imageRow.post();
}

} // namespace vlm::CardEditing
