/*
 * Builds the table window, a fixed-size dialog holding one table view and an OK button that closes
 * it. The view reads its rows through a RecordTableModel over the store's database, and that model
 * is owned by the dialog. The view is set up for a list-box look, then given the model, and only
 * then given its column widths.
 */
#include "views/winTable.h"

#include "store/RecordStore.h"
#include "views/RecordTableModel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace metrolog {

namespace {

// Holds one width in pixels per model column; more initializers than ColumnCount would not
// compile.
constexpr int ColumnWidths[RecordTableModel::ColumnCount] = {150, 70, 100, 50, 70, 100};

} // namespace

winTable::winTable(RecordStore &store, std::int32_t maxCounts, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , Listbox1(new QTableView(this))
    , btnOK(new QPushButton(QStringLiteral("OK"), this))
    , mRows(new RecordTableModel(store.database(), maxCounts, this))
{
    setWindowTitle(QStringLiteral("Recorded values – table"));
    setFixedSize(615, 400);
    setSizeGripEnabled(false);

    // The view spans x 13 to 595 and y 14 to 355 of the 615 by 400 window, leaving room below for
    // the OK button at y 367.
    Listbox1->setGeometry(13, 14, 582, 341);
    Listbox1->setToolTip(QStringLiteral("Recorded values"));
    Listbox1->setShowGrid(true);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Listbox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Listbox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Listbox1->setWordWrap(false);
    // A list box has no row numbers; fixed row heights keep a full store
    // from being measured row by row.
    Listbox1->verticalHeader()->hide();
    Listbox1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Compact rows, as in a list box, rather than the style's roomy default.
    Listbox1->verticalHeader()->setDefaultSectionSize(Listbox1->fontMetrics().height() + 6);
    Listbox1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Listbox1->horizontalHeader()->setStretchLastSection(false);
    Listbox1->setModel(mRows);
    // Columns come from the model, so the widths are applied only after setModel.
    for (int column = 0; column < RecordTableModel::ColumnCount; ++column)
        Listbox1->setColumnWidth(column, ColumnWidths[column]);

    btnOK->setGeometry(515, 367, 80, 20);
    btnOK->setDefault(true);

    connect(btnOK, &QPushButton::clicked, this, &winTable::btnOK_Action);
}

void winTable::btnOK_Action()
{
    close();
}

} // namespace metrolog
