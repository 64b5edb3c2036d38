#pragma once

#include "store/RecordingRows.h"
#include "store/SampleRecord.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace metrolog {

class SqliteDatabase;

// The rows of the table window: the recording as it stood when the model
// was made, with the six columns DATE, ACDC, VALUE, UNIT, AUTO and SECONDS.
// Rows are read from the store in blocks as the view asks for them, and
// only the blocks seen last are kept, so that a million rows open at once
// and scroll without holding the recording twice. Cell texts are made when
// the view asks for them. VALUE reads "OL" for a sample over maxCounts, as
// the meter showed it.
//
// The store must outlive the model. Its rows stay those it had when the
// model was made while they are in the store; once a new recording or a
// restore has replaced them, the model lists the store's rows anew.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnDATE, ColumnACDC, ColumnVALUE, ColumnUNIT, ColumnAUTO, ColumnSECONDS, ColumnCount };

    // Rows read at a time, and most blocks kept.
    static constexpr int BlockRows = 256;
    static constexpr std::size_t KeptBlocks = 64;

    RecordTableModel(SqliteDatabase &database, std::int32_t maxCounts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // The row at a position, or nullptr when it cannot be read now.
    const SampleRecord *record(int row) const;
    // Takes the store's rows afresh.
    void reload();

    // Reading and the block cache change nothing the view can see.
    mutable RecordingRows mRows;
    mutable std::unordered_map<std::int64_t, std::vector<SampleRecord>> mBlocks;
    // Block numbers, the most recently used first.
    mutable std::list<std::int64_t> mRecent;
    mutable bool mReloadAsked = false;
    int mRowCount = 0;
    std::int32_t mMaxCounts;
};

} // namespace metrolog
