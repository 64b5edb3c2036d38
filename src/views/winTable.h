#pragma once

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTableView;

namespace metrolog {

class RecordStore;
class RecordTableModel;

// The table window "Recorded values – table": every row of the store as it
// stood when the window was made, one line per sample. It does not follow a
// running recording; the main window makes a fresh one to see new rows
// (SingleWindow.h):
//
//   bvlTable_Action:
//       mTable.show([this] { return new winTable(mStore, mChartState.MaxCounts, this); });
class winTable : public QDialog
{
    Q_OBJECT

public:
    // Lists the rows the store has now, reading them as they are shown
    // (RecordTableModel); the store must outlive the window. A sample over
    // maxCounts, the main chart's full scale, reads "OL".
    winTable(RecordStore &store, std::int32_t maxCounts, QWidget *parent = nullptr);

    QTableView *Listbox1;
    QPushButton *btnOK;

private:
    void btnOK_Action();

    RecordTableModel *mRows;
};

} // namespace metrolog
