/*
 * Presents a data set of cards in a grid: the model adds to its base class grey text and an icon
 * for trashed cards, link styling, shortened dates and drags that carry card keys. One setup
 * function gives a grid its columns, two-row header, delegate and widths, and the order of one
 * column table governs them. isTrashed serves both the cells and the row indicator. For a drag,
 * mimeData collects the keys through cardIds and announces them before it builds the data.
 */
#include "cards/ui/CardListModel.h"

#include "cards/ui/BandedHeader.h"
#include "foundation/YearlessDate.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QHeaderView>
#include <QTableView>
#include <QFont>
#include <QMimeData>
#include <QStyledItemDelegate>

namespace vlm {

namespace {
struct ListColumn {
    const char* field;
    const char* caption;
    int width;
};
// The listed columns, band by band.
constexpr ListColumn kListColumns[] = {
    {"Card_ID", "Card_ID", 60},
    {"Firstname", "First Name", 90}, {"LastName", "Last Name", 90}, {"NickName", "Nick Name", 80},
    {"CompanyName0", "Abbreviate Name", 110}, {"CompanyName1", "Full Name", 180},
    {"CompanyADD0", "Company Address", 200}, {"Zipcode0", "Postal Code", 80},
    {"Tel0", "Tel 1", 110}, {"Tel1", "Tel 2", 110}, {"MobileNo", "Mobile", 110},
    {"Fax0", "Fax 1", 110}, {"Fax1", "Fax 2", 110},
    {"Email0", "Email 1", 170}, {"Email1", "Email 2", 150}, {"Website", "Website", 150},
    {"Msn", "MSN", 120}, {"ICQ", "ICQ", 80}, {"AIM", "AIM", 90},
    {"TitleID", "Position", 120},
    {"Birthday", "Birthday", 90},
    {"Memo", "Notes", 200},
    {"ImportanceLevel", "Importance Level", 110}, {"InfoFrom", "Info From", 100}, {"Lastdate", "Edit Date", 140},
};

// Compares without regard to case, so "email0" counts as well as "Email0".
bool isLinkField(const QString& field)
{
    return field.compare(QLatin1String("Email0"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Email1"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Website"), Qt::CaseInsensitive) == 0;
}
// Draws a cell's text cut to what its width can hold before the style elides it: the style
// shapes all of a text it is given, and a thousand characters in each of a page of cells made
// every move in the list slow.
class FittedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills a copy of the option from the index and lets the style draw it, shortening the text in
    // between.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const qsizetype fit = charsThatFit(opt);
        if (opt.text.size() > fit) {
            // fit is at least 2 and below the text's length here, so the index is in range. A cut
            // between the two halves of a surrogate pair would leave a broken character, so it
            // moves one back.
            qsizetype cut = fit;
            if (opt.text.at(cut - 1).isHighSurrogate())
                --cut;
            // What is left is still wider than the cell, so the style marks the cut as it marks
            // any text too long; the mark added here shows it where marks of no width fitted.
            opt.text.truncate(cut);
            opt.text.append(QChar(0x2026));
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    // Upper bound of the characters a cell can show, counting each as wide as the narrowest of
    // eight thin ones. A cell 100 pixels wide with a narrowest width of 3 gives 33 + 2 = 35. A
    // width of zero counts as 1, so the division cannot fail.
    static qsizetype charsThatFit(const QStyleOptionViewItem& opt)
    {
        int narrowest = opt.fontMetrics.horizontalAdvance(QLatin1Char('i'));
        for (QChar c : {QLatin1Char('l'), QLatin1Char('.'), QLatin1Char(' '), QLatin1Char('|'), QLatin1Char('\''),
                        QLatin1Char('j'), QLatin1Char(':')})
            narrowest = std::min(narrowest, opt.fontMetrics.horizontalAdvance(c));
        return qsizetype(std::max(opt.rect.width(), 0) / std::max(narrowest, 1)) + 2;
    }
};
} // namespace

CardListModel::CardListModel(DataSet* ds, QObject* parent)
    : DataSetModel(ds, parent)
{
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = DataSetModel::flags(index);
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

bool CardListModel::isTrashed(int row) const
{
    const int stateCol = dataSet()->fieldIndex(QStringLiteral("RecState"));
    // A data set without the column has no trashed cards; a null state or one of zero and above
    // also means not in the trash.
    if (stateCol < 0)
        return false;
    try {
        const QVariant state = dataSet()->valueAt(row, stateCol);
        return !state.isNull() && state.toInt() < 0;
    } catch (const DbError&) {
        return false; // an unreadable row shows empty (see the base model)
    }
}

QVariant CardListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DecorationRole && isTrashed(section)) {
        // Made once, on first use, and shared by the rows after that.
        static const QIcon trash(QStringLiteral(":/icons/delete.svg"));
        return trash;
    }
    if (orientation == Qt::Vertical && role == Qt::ToolTipRole && isTrashed(section))
        return tr("In the trash box");
    return DataSetModel::headerData(section, orientation, role);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    // Comes before the link colour, so a trashed link is grey; it keeps its underline, since just
    // the colour role is handled here.
    if (index.isValid() && role == Qt::ForegroundRole && isTrashed(index.row()))
        return QColor(0x8a, 0x8a, 0x8a);
    if (index.isValid() && (role == Qt::ForegroundRole || role == Qt::FontRole)
        && isLinkField(columns().value(index.column()).field)) {
        if (role == Qt::ForegroundRole)
            return QColor(0x1a, 0x4f, 0xb8);
        QFont f;
        f.setUnderline(true);
        return f;
    }
    if (role == Qt::DisplayRole) {
        // Dates are shown without the time of day where it carries nothing, birthdays without
        // a year as month and day.
        const QVariant v = DataSetModel::data(index, role);
        // An unchanged length is taken as no shortening, and then the value goes out in its own
        // type instead of as text.
        const QString s = v.toString();
        const QString shown = shownDateText(s);
        return shown.size() == s.size() ? v : QVariant(shown);
    }
    return DataSetModel::data(index, role);
}

QStringList CardListModel::mimeTypes() const { return {kCardsMime}; }

QList<qint64> CardListModel::cardIds(const QModelIndexList& rows) const
{
    QList<qint64> ids;
    // A selection of whole rows can bring one index per cell, so a row of 25 columns would come 25
    // times; its first index counts and the rest are skipped.
    QList<int> seen;
    const int keyCol = dataSet()->fieldIndex(QStringLiteral("Ids"));
    for (const QModelIndex& idx : rows) {
        if (seen.contains(idx.row()))
            continue;
        seen.append(idx.row());
        ids.append(dataSet()->valueAt(idx.row(), keyCol).toLongLong());
    }
    return ids;
}

QMimeData* CardListModel::mimeData(const QModelIndexList& indexes) const
{
    const QList<qint64> ids = cardIds(indexes);
    emit dragStarting(ids);
    auto* mime = new QMimeData;
    // Keys 12, 15 and 40 become "12 15 40"; trimmed drops the space after the last one.
    QByteArray payload;
    for (qint64 id : ids)
        payload += QByteArray::number(id) + ' ';
    mime->setData(kCardsMime, payload.trimmed());
    return mime;
}

void setUpBandedCardGrid(QTableView* grid, CardListModel* model)
{
    QList<DataSetModel::Column> columns;
    for (const ListColumn& c : kListColumns)
        columns.append({QString::fromUtf8(c.field), QString::fromUtf8(c.caption)});
    model->setColumns(columns);
    // The header goes in before the model, so that setModel gives it its sections. Bands and
    // widths count columns from 0 in the order of kListColumns, so a column added or moved there
    // shifts the band numbers below.
    auto* bands = new BandedHeader(grid);
    grid->setHorizontalHeader(bands);
    grid->setModel(model);
    grid->setItemDelegate(new FittedTextDelegate(grid));
    bands->setBands({{QStringLiteral("ID"), 0, 0},
                     {QStringLiteral("Name"), 1, 3},
                     {QStringLiteral("Company"), 4, 5},
                     {QStringLiteral("Address"), 6, 7},
                     {QStringLiteral("Tel"), 8, 10},
                     {QStringLiteral("Fax"), 11, 12},
                     {QStringLiteral("Internet"), 13, 18},
                     {QString(), 19, 19},
                     {QString(), 20, 20},
                     {QString(), 21, 21},
                     {QStringLiteral("Other"), 22, 24}});
    for (int c = 0; c < int(std::size(kListColumns)); ++c)
        grid->setColumnWidth(c, kListColumns[c].width);
    // The indicator is 35 pixels wide, wider when the row numbers (and the trash icon beside
    // them) need it.
    auto fitIndicator = [grid, model] {
        // For 1200 rows the text "1200" is measured; if it is 30 pixels wide, 30 + 16 + 12 = 58
        // exceeds 35 and becomes the width. An empty list measures "1".
        const QString widest = QString::number(std::max(1, model->rowCount()));
        const int needed = grid->fontMetrics().horizontalAdvance(widest) + 16 + 12;
        grid->verticalHeader()->setFixedWidth(std::max(35, needed));
    };
    fitIndicator();
    // The grid is the receiver, so both connections end with it and the lambda does not run on a
    // deleted grid.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, fitIndicator);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, fitIndicator);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace vlm
