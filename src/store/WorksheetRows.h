#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace metrolog {

// Writes the rows of a worksheet as SpreadsheetML <row> elements into a file
// of rows: the temporary file that libxlsxwriter, in its constant-memory
// mode, copies between <sheetData> and </sheetData> of the worksheet part.
//
// A cell names its column only where it does not follow the cell before it,
// which the format allows: the rows then differ only in their values and
// compress several times faster, and the numbers go in by to_chars, without
// the library's printf.
class WorksheetRows
{
public:
    // A text cell holds at most this many characters.
    static constexpr std::size_t MaxTextCharacters = 32767;

    explicit WorksheetRows(std::FILE *rows);

    // Rows and columns count from 0, as libxlsxwriter counts them; the rows
    // must come in ascending order, each row's cells from left to right.
    void startRow(std::uint32_t row);
    // A number in full precision; style is the cell format's index, 0 for none.
    void number(std::uint16_t column, double value, std::int32_t style = 0);
    // A UTF-8 text; an empty one leaves the cell empty. False for a text
    // longer than a cell holds.
    bool text(std::uint16_t column, const char *text, std::size_t size);
    // False once the file has not taken a row given to it.
    bool endRow();

    // Writes out what is still buffered; false when the file did not take
    // everything given to it.
    bool flush();

private:
    void startCell(std::uint16_t column);
    void put(const char *text, std::size_t size) { mBuffer.append(text, size); }
    template <std::size_t N>
    void put(const char (&literal)[N])
    {
        mBuffer.append(literal, N - 1);
    }

    std::FILE *mRows;
    std::string mBuffer;
    std::uint32_t mRow = 0;
    // The column a cell without a name would be in.
    std::uint32_t mNextColumn = 0;
    bool mFailed = false;
};

} // namespace metrolog
