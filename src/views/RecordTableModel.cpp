#include "views/RecordTableModel.h"

#include "meter/MeasurementTexts.h"

namespace metrolog {

namespace {

constexpr const char *Headings[RecordTableModel::ColumnCount] = {
    "DATE", "ACDC", "VALUE", "UNIT", "AUTO", "SECONDS"};

Qt::Alignment columnAlignment(int column)
{
    const bool numeric =
        column == RecordTableModel::ColumnVALUE || column == RecordTableModel::ColumnSECONDS;
    return (numeric ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
}

QString cellText(const SampleRecord &record, int column, std::int32_t maxCounts)
{
    switch (column) {
    case RecordTableModel::ColumnDATE:
        return record.SDATE;
    case RecordTableModel::ColumnACDC:
        return GetACDCtxt(record.ACDC);
    case RecordTableModel::ColumnVALUE:
        return record.valueText(maxCounts);
    case RecordTableModel::ColumnUNIT:
        return GetUNITtxt(record.UNIT, record.RANGE, record.AUTO);
    case RecordTableModel::ColumnAUTO:
        return GetAUTOtxt(record.AUTO);
    case RecordTableModel::ColumnSECONDS:
        return QString::number(record.SECONDS);
    default:
        return {};
    }
}

} // namespace

RecordTableModel::RecordTableModel(std::int32_t maxCounts, QObject *parent)
    : QAbstractTableModel(parent), mMaxCounts(maxCounts)
{
}

void RecordTableModel::setRecords(std::vector<SampleRecord> records)
{
    beginResetModel();
    mRecords = std::move(records);
    endResetModel();
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(mRecords.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(mRecords[static_cast<std::size_t>(index.row())], index.column(), mMaxCounts);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columnAlignment(index.column()));
    return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Headings[section]);
    return {};
}

} // namespace metrolog
