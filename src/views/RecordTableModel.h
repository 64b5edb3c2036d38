#pragma once

#include "store/SampleRecord.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace metrolog {

// The rows of the table window: a snapshot of the recording with the six
// columns DATE, ACDC, VALUE, UNIT, AUTO and SECONDS. Cell texts are made
// when the view asks for them, so that a full store opens at once. VALUE
// reads "OL" for a sample over maxCounts, as the meter showed it.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnDATE, ColumnACDC, ColumnVALUE, ColumnUNIT, ColumnAUTO, ColumnSECONDS, ColumnCount };

    explicit RecordTableModel(std::int32_t maxCounts, QObject *parent = nullptr);

    // Replaces the rows; they must be in time order with SECONDS set.
    void setRecords(std::vector<SampleRecord> records);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<SampleRecord> mRecords;
    std::int32_t mMaxCounts;
};

} // namespace metrolog
