/*
 * Builds the Statistics window, where a span chooser, a table of figures, a gaps line and Copy/OK
 * buttons all show one RecordingStatistics object. refresh() brings the live statistics up to the
 * store, hands them the main chart's current page, then shows whatever statistics() picks for the
 * chosen span. The whole recording and the page are recomputed on every refresh. The zoom span's
 * figures are read once in setZoomSpan and kept in mZoom until the span is cleared. The table
 * rows, the gaps line and the clipboard text all come from StatisticsText, so what is copied
 * matches what is shown.
 */
#include "views/winStatistics.h"

#include "store/LiveStatistics.h"
#include "views/ChartState.h"
#include "views/StatisticsText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace metrolog {

winStatistics::winStatistics(LiveStatistics &live, const ChartState &chart, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
    , cboSpan(new QComboBox(this))
    , labSpan(new QLabel(this))
    , Listbox1(new QTableWidget(this))
    , labGaps(new QLabel(this))
    , btnCopy(new QPushButton(QStringLiteral("Copy"), this))
    , btnOK(new QPushButton(QStringLiteral("OK"), this))
    , mLive(live)
    , mChart(chart)
{
    setWindowTitle(QStringLiteral("Statistics"));

    // The item order must match enum Span, because span() casts the index straight to Span: 0 is
    // Whole, 1 is Page and 2 is Zoom.
    cboSpan->addItems({QStringLiteral("Whole recording"), QStringLiteral("This page"), QStringLiteral("Zoom span")});
    cboSpan->setToolTip(QStringLiteral("The samples the figures are over"));
    // Until a span is chosen in the zoom window.
    static_cast<QStandardItemModel *>(cboSpan->model())->item(Zoom)->setEnabled(false);

    // The column count comes from the headings, so each row from shownRows has a column to land
    // in.
    const QStringList headings = StatisticsText::headings();
    Listbox1->setColumnCount(int(headings.size()));
    Listbox1->setHorizontalHeaderLabels(headings);
    Listbox1->verticalHeader()->hide();
    Listbox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Listbox1->setSelectionMode(QAbstractItemView::NoSelection);
    Listbox1->setWordWrap(false);
    // Columns sized to their contents make the header's length the width the figures need, which
    // the sizing at the end of the constructor reads.
    Listbox1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    btnCopy->setToolTip(QStringLiteral("Copy the figures for a spreadsheet"));
    btnOK->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(cboSpan);
    top->addWidget(labSpan, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(labGaps, 1);
    bottom->addWidget(btnCopy);
    bottom->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Listbox1, 1);
    layout->addLayout(bottom);

    // The connection is made after addItems, so filling the combo, which makes index 0 current,
    // does not call refresh before the table is set up.
    connect(cboSpan, qOverload<int>(&QComboBox::currentIndexChanged), this, &winStatistics::cboSpan_Change);
    connect(btnCopy, &QPushButton::clicked, this, &winStatistics::btnCopy_Action);
    connect(btnOK, &QPushButton::clicked, this, &winStatistics::btnOK_Action);

    // The table is filled before the width is measured, so the columns have already grown to fit
    // the real figures.
    refresh();
    // Wide enough for every column of the figures, as far as the screen allows.
    const QMargins margins = layout->contentsMargins();
    // For example, a header of 600, a frame of 1 on each side, margins of 9 and 9, and a scroll
    // bar hint of 15 give 635 pixels.
    const int wanted = Listbox1->horizontalHeader()->length() + 2 * Listbox1->frameWidth() + margins.left()
                       + margins.right() + Listbox1->verticalScrollBar()->sizeHint().width();
    // With no screen the wanted width is used unclamped; the height always starts at 260.
    const QScreen *place = screen();
    resize(place ? std::min(wanted, place->availableGeometry().width()) : wanted, 260);
}

winStatistics::Span winStatistics::span() const
{
    return static_cast<Span>(cboSpan->currentIndex());
}

void winStatistics::showSpan(Span span)
{
    // Asking for Zoom while no span is chosen leaves the current choice as it is.
    if (span == Zoom && !mZoom)
        return;
    // If the index changes, the combo's signal already refreshes through cboSpan_Change; the
    // explicit refresh covers the case where the index is already the one asked for.
    cboSpan->setCurrentIndex(span);
    refresh();
}

const RecordingStatistics &winStatistics::statistics() const
{
    // A Zoom choice with no span held falls through to the whole recording, as Whole does.
    switch (span()) {
    case Page:
        return mLive.page();
    case Zoom:
        if (mZoom)
            return *mZoom;
        break;
    case Whole:
        break;
    }
    return mLive.whole();
}

void winStatistics::setZoomSpan(std::optional<ZoomSpan> span)
{
    auto *spans = static_cast<QStandardItemModel *>(cboSpan->model());
    // Clearing disables the item and moves a current Zoom choice back to Whole, so the combo never
    // shows a choice that has no figures.
    if (!span) {
        mZoom.reset();
        spans->item(Zoom)->setEnabled(false);
        if (this->span() == Zoom)
            cboSpan->setCurrentIndex(Whole);
        refresh();
        return;
    }
    // The live statistics are updated first, so the span's figures take in the rows stored so far.
    mLive.update();
    mZoom = mLive.span(span->from, span->to);
    // Enabling the item does not select it; if Zoom is already chosen, the refresh shows the new
    // span at once.
    spans->item(Zoom)->setEnabled(true);
    refresh();
}

void winStatistics::refresh()
{
    // Updating before setPage means the page figures are taken from the chart's current Page and
    // DataCount against the latest rows.
    mLive.update();
    mLive.setPage(mChart.Page, mChart.DataCount);
    showFigures(statistics());
}

void winStatistics::showFigures(const RecordingStatistics &statistics)
{
    // An empty start time is read as a span without samples.
    labSpan->setText(statistics.fromTime().isEmpty()
                         ? QStringLiteral("No samples")
                         : statistics.fromTime() + QStringLiteral(" to ") + statistics.toTime());
    const std::vector<QStringList> rows = StatisticsText::shownRows(statistics);
    Listbox1->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < int(rows[row].size()); ++column) {
            QTableWidgetItem *item = Listbox1->item(row, column);
            // A cell item is made only the first time its cell is filled; later refreshes reuse it
            // and keep its alignment.
            if (!item) {
                item = new QTableWidgetItem;
                // Figures line up on their decimal places; the unit and
                // the times read from the left.
                const bool text = column == 0 || column == 4 || column == 6 || column == 9 || column == 10;
                item->setTextAlignment(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
                Listbox1->setItem(row, column, item);
            }
            // Text is set only when it differs, so a refresh on every display tick leaves
            // unchanged figures alone.
            if (item->text() != rows[row][column])
                item->setText(rows[row][column]);
        }
    }
    labGaps->setText(StatisticsText::gapsLine(statistics));
}

void winStatistics::cboSpan_Change()
{
    refresh();
}

void winStatistics::btnCopy_Action()
{
    // This copies the figures of the chosen span as of the last refresh; it does not update them
    // first.
    QApplication::clipboard()->setText(StatisticsText::clipboardText(statistics()));
}

void winStatistics::btnOK_Action()
{
    close();
}

} // namespace metrolog
