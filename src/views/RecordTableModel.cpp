/*
 * Presents the store's sample rows as a six-column Qt table without loading them all. data() asks
 * record(), which reads rows in blocks of BlockRows and keeps at most KeptBlocks of them, with the
 * most recently used at the front of mRecent. When the row source is no longer current, record()
 * queues reload() instead of resetting during a paint. reload() then drops the cached blocks and
 * counts the rows again inside a model reset.
 */
#include "views/RecordTableModel.h"

#include "meter/MeasurementTexts.h"

#include <algorithm>
#include <limits>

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

RecordTableModel::RecordTableModel(SqliteDatabase &database, std::int32_t maxCounts, QObject *parent)
    : QAbstractTableModel(parent), mRows(database), mMaxCounts(maxCounts)
{
    mRows.open();
    // Qt counts rows in int, so a larger store shows only its first INT_MAX rows.
    mRowCount = static_cast<int>(std::min<std::int64_t>(mRows.size(), std::numeric_limits<int>::max()));
}

void RecordTableModel::reload()
{
    beginResetModel();
    mBlocks.clear();
    mRecent.clear();
    // Lets record() queue the next reload once this one has run.
    mReloadAsked = false;
    mRows.open();
    mRowCount = static_cast<int>(std::min<std::int64_t>(mRows.size(), std::numeric_limits<int>::max()));
    endResetModel();
}

const SampleRecord *RecordTableModel::record(int row) const
{
    // Row r lies in block r / BlockRows, at offset r - block * BlockRows.
    const std::int64_t block = row / BlockRows;
    auto found = mBlocks.find(block);
    if (found == mBlocks.end()) {
        // A reload is already queued, so uncached rows stay blank until it runs.
        if (mReloadAsked)
            return nullptr;
        // The view asks while painting, where the model must not reset.
        if (!mRows.current()) {
            mReloadAsked = true;
            // Queued this way, the reset runs from the event loop after the paint has returned.
            QMetaObject::invokeMethod(const_cast<RecordTableModel *>(this), &RecordTableModel::reload,
                                      Qt::QueuedConnection);
            return nullptr;
        }
        std::vector<SampleRecord> records = mRows.read(block * BlockRows, BlockRows);
        // A read that returns nothing, as past the end, caches nothing.
        if (records.empty())
            return nullptr;
        // The least recently used block, at the back of mRecent, is dropped first to make room.
        if (mBlocks.size() >= KeptBlocks) {
            mBlocks.erase(mRecent.back());
            mRecent.pop_back();
        }
        found = mBlocks.emplace(block, std::move(records)).first;
        mRecent.push_front(block);
    } else if (mRecent.front() != block) {
        // A cache hit moves its block to the front; the list search is skipped when the block is
        // already there.
        mRecent.remove(block);
        mRecent.push_front(block);
    }
    const std::vector<SampleRecord> &records = found->second;
    const std::size_t at = static_cast<std::size_t>(row - block * BlockRows);
    // A short last block leaves the rows past its end without a record.
    return at < records.size() ? &records[at] : nullptr;
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mRowCount;
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        const SampleRecord *row = record(index.row());
        // A row that cannot be read yet shows an empty cell.
        return row ? QVariant(cellText(*row, index.column(), mMaxCounts)) : QVariant();
    }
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
