/*
 * Builds SpreadsheetML row elements as text in a string buffer and writes that buffer to the rows
 * file in pieces. A caller runs startRow, then number or text for each cell from left to right,
 * then endRow, and calls flush at the end. mRow and mNextColumn carry the current row and the
 * column that follows the last cell, so that startCell can leave out a cell's name when it is the
 * next one. A failed write stays in mFailed, and every later endRow and flush then returns false.
 */
#include "store/WorksheetRows.h"

#include <charconv>

namespace metrolog {

namespace {

// Written out in pieces of about this size.
constexpr std::size_t Chunk = 256 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

} // namespace

WorksheetRows::WorksheetRows(std::FILE *rows) : mRows(rows)
{
    // Room for one chunk and some more, because endRow writes only once the buffer has reached
    // Chunk.
    mBuffer.reserve(Chunk + 1024);
}

void WorksheetRows::startRow(std::uint32_t row)
{
    mRow = row;
    mNextColumn = 0;
    char digits[16];
    // XML row numbers start at 1. Sixteen characters hold any 32-bit number.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, row + 1);
    put("<row r=\"");
    put(digits, std::size_t(written.ptr - digits));
    put("\">");
}

void WorksheetRows::startCell(std::uint16_t column)
{
    put("<c");
    // In row 4, a cell in column 2 that follows column 0 gets r="C5". A cell in column 1 that
    // follows column 0 gets no name.
    if (column != mNextColumn) {
        // The column's letters, A to XFD, then the row's number.
        char name[16];
        char *end = name + sizeof name;
        char *at = std::to_chars(name, end, mRow + 1).ptr;
        char letters[4];
        int count = 0;
        // Bijective base 26, built from the last letter back. Column 27 gives rest 28, which gives
        // 'B', then rest 1, which gives 'A'. Read in reverse, that is "AB".
        for (unsigned rest = column + 1u; rest > 0; rest = (rest - 1) / 26)
            letters[count++] = char('A' + (rest - 1) % 26);
        put(" r=\"");
        while (count > 0)
            put(&letters[--count], 1);
        put(name, std::size_t(at - name));
        put("\"");
    }
    mNextColumn = column + 1u;
}

void WorksheetRows::number(std::uint16_t column, double value, std::int32_t style)
{
    startCell(column);
    char digits[32];
    // Style 0 writes no s attribute.
    if (style != 0) {
        put(" s=\"");
        put(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, style).ptr - digits));
        put("\"");
    }
    put("><v>");
    // The shortest decimal that reads back as the same double, whatever the
    // locale.
    put(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    put("</v></c>");
}

bool WorksheetRows::text(std::uint16_t column, const char *text, std::size_t size)
{
    // No cell is written and mNextColumn stays as it was, so the next cell carries its name.
    if (size == 0)
        return true;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two bytes of "é"
    // count as one character.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < size; ++i)
        characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    // Nothing is written for a text that is too long.
    if (characters > MaxTextCharacters)
        return false;

    startCell(column);
    // Spaces at either end are kept only when the element says so.
    if (isSpace(text[0]) || isSpace(text[size - 1]))
        put(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        put(" t=\"inlineStr\"><is><t>");
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&') {
            put("&amp;");
        } else if (c == '<') {
            put("&lt;");
        } else if (c == '>') {
            put("&gt;");
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            // XML has no other control characters; a spreadsheet reads this
            // escape as the character.
            static const char hex[] = "0123456789ABCDEF";
            // For example, byte 0x01 is written as _x0001_.
            const char escape[] = {'_', 'x', '0', '0', hex[c >> 4], hex[c & 0xF], '_'};
            put(escape, sizeof escape);
        } else {
            // Any other byte goes through unchanged, including each byte of a multi-byte UTF-8
            // sequence.
            mBuffer.push_back(static_cast<char>(c));
        }
    }
    put("</t></is></c>");
    return true;
}

bool WorksheetRows::endRow()
{
    put("</row>");
    // Below Chunk nothing is written yet. The call only reports an earlier failure.
    return mBuffer.size() < Chunk ? !mFailed : flush();
}

bool WorksheetRows::flush()
{
    // On a short write the buffer is still cleared, so those bytes are dropped and mFailed stays
    // set.
    if (!mBuffer.empty() && std::fwrite(mBuffer.data(), 1, mBuffer.size(), mRows) != mBuffer.size())
        mFailed = true;
    mBuffer.clear();
    return !mFailed;
}

} // namespace metrolog
