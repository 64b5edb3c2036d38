#pragma once

#include "store/WorkbookFastRows.h"

#include <xlsxwriter.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace metrolog {

// The cells of the records, row by row: into the library's file of rows
// where WorkbookFastRows allows it, else through the library's cell calls,
// which write the same cells.
class WorkbookRecordCells
{
public:
    WorkbookRecordCells(lxw_worksheet *sheet, std::unique_ptr<WorkbookFastRows> fast)
        : mSheet(sheet), mFast(std::move(fast))
    {
    }

    void startRow(lxw_row_t row)
    {
        mRow = row;
        if (mFast)
            mFast->rows().startRow(row);
    }
    void number(lxw_col_t column, double value, lxw_format *format = nullptr)
    {
        mRowHasCells = true;
        if (mFast)
            mFast->rows().number(column, value, format ? style(format) : 0);
        else if (worksheet_write_number(mSheet, mRow, column, value, format) != LXW_NO_ERROR)
            mFailed = true;
    }
    // A UTF-8 text, NUL-terminated at `size`; an empty one leaves the cell
    // empty. False for a text longer than a cell holds.
    bool text(lxw_col_t column, const char *text, std::size_t size)
    {
        mRowHasCells = mRowHasCells || size > 0;
        if (mFast)
            return mFast->rows().text(column, text, size);
        return size == 0 || worksheet_write_string(mSheet, mRow, column, text, nullptr) == LXW_NO_ERROR;
    }
    bool endRow()
    {
        // The library leaves a row without cells out of the sheet.
        if (mFast || mRowHasCells)
            ++mRowsInSheet;
        mRowHasCells = false;
        return mFast ? mFast->rows().endRow() : !mFailed;
    }

    // The rows given that the sheet holds.
    std::int64_t rowsInSheet() const { return mRowsInSheet; }

    bool fast() const { return mFast != nullptr; }

    // After the last row: the bytes of rows in the sheet's file where the
    // rows are fast, else 0; -1 when they did not all get there.
    std::int64_t finish()
    {
        if (mFailed)
            return -1;
        return mFast ? mFast->finish(mRow) : 0;
    }

private:
    std::int32_t style(lxw_format *format)
    {
        // The formats are few: the date's and the decimals'.
        if (format != mLastFormat) {
            mLastFormat = format;
            mLastStyle = WorkbookFastRows::style(format);
        }
        return mLastStyle;
    }

    lxw_worksheet *mSheet;
    std::unique_ptr<WorkbookFastRows> mFast;
    lxw_row_t mRow = 0;
    bool mRowHasCells = false;
    std::int64_t mRowsInSheet = 0;
    bool mFailed = false;
    lxw_format *mLastFormat = nullptr;
    std::int32_t mLastStyle = 0;
};

} // namespace metrolog
