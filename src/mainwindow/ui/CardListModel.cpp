#include "mainwindow/ui/CardListModel.h"

#include <QColor>
#include <QFont>
#include <QMimeData>

namespace vlm {

namespace {
bool isLinkField(const QString& field)
{
    return field.compare(QLatin1String("Email0"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Email1"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("Website"), Qt::CaseInsensitive) == 0;
}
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

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && (role == Qt::ForegroundRole || role == Qt::FontRole)
        && isLinkField(columns().value(index.column()).field)) {
        if (role == Qt::ForegroundRole)
            return QColor(0x1a, 0x4f, 0xb8);
        QFont f;
        f.setUnderline(true);
        return f;
    }
    if (role == Qt::DisplayRole) {
        // Dates are shown without the time of day where it carries nothing.
        const QVariant v = DataSetModel::data(index, role);
        const QString s = v.toString();
        if (s.size() == 19 && s.endsWith(QLatin1String(" 00:00:00")) && s.at(4) == QLatin1Char('-'))
            return s.left(10);
        return v;
    }
    return DataSetModel::data(index, role);
}

QStringList CardListModel::mimeTypes() const { return {kCardsMime}; }

QList<qint64> CardListModel::cardIds(const QModelIndexList& rows) const
{
    QList<qint64> ids;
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
    QByteArray payload;
    for (qint64 id : ids)
        payload += QByteArray::number(id) + ' ';
    mime->setData(kCardsMime, payload.trimmed());
    return mime;
}

} // namespace vlm
