#pragma once

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTableView;

namespace metrolog {

class RecordStore;
class RecordTableModel;

// The table window "Recorded Values": every row of the store as it stood
// when the window was made, one line per sample. It does not follow a
// running recording; the main window makes a fresh one to see new rows
// (SingleWindow.h):
//
//   bvlTable_Action:
//       mTable.show([this] { return new winTable(mStore, state().MaxCounts, this); });
class winTable : public QDialog
{
    Q_OBJECT

public:
    // Reads the store once, here; it is not kept. A sample over maxCounts,
    // the main window's limit, reads "OL".
    winTable(RecordStore &store, std::int32_t maxCounts, QWidget *parent = nullptr);

    QTableView *Listbox1;
    QPushButton *btnOK;

private:
    void Listbox1_Open(RecordStore &store);
    void btnOK_Action();

    RecordTableModel *mRows;
};

} // namespace metrolog
