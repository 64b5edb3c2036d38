/*
 * Checks that a written workbook file reads back as a whole zip archive. The central directory is
 * found through the end record. Each member's data is then read past its local header, inflated or
 * copied in chunks, and its CRC-32 and byte count are compared with the directory's. PartScan
 * watches the bytes as they pass, so no part is held whole. It reports whether the part ends with
 * its root element's closing tag and, for the sheets asked about, the bytes inside <sheetData> and
 * the count of row end tags.
 */
#include "store/WorkbookCheck.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace metrolog {

namespace {

// Compressed input is read, and inflated output produced, 64 KiB at a time.
constexpr qint64 Chunk = 64 * 1024;
// The end record with the largest comment a zip file may have.
constexpr qint64 LongestEnd = 22 + 65535;
constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;

const QByteArray SheetDataStart = QByteArrayLiteral("<sheetData>");
const QByteArray SheetDataEnd = QByteArrayLiteral("</sheetData>");
const QByteArray RowEnd = QByteArrayLiteral("</row>");

// Zip fields are little-endian: the bytes 0x34 0x12 read as 0x1234.
quint16 u16(const char *p)
{
    return static_cast<quint16>(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

struct Member
{
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 packed = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// Follows the inflated bytes of one part: its root element, where its rows
// begin and end, and its last bytes.
class PartScan
{
public:
    void add(const char *data, qint64 size)
    {
        // A tag cut in two by the pieces is whole in the bytes around the cut.
        const QByteArray seam = mCarry + QByteArray::fromRawData(data, std::min(size, qint64(SheetDataEnd.size())));
        // Offsets within the seam start mCarry.size() bytes before this piece.
        find(seam.constData(), seam.size(), mTotal - mCarry.size());
        find(data, size, mTotal);
        // This counts only the row ends lying wholly inside the piece; the loop below adds those
        // that the cut splits.
        mRows += count(data, size);
        // Only the ends of rows that the cut goes through: the others are
        // counted in the piece they lie in.
        for (qsizetype at = 0; (at = seam.indexOf(RowEnd, at)) >= 0; ++at) {
            if (at < mCarry.size() && at + RowEnd.size() > mCarry.size())
                ++mRows;
        }
        // The first 512 bytes are kept for closed() to find the root element's name.
        if (mHead.size() < 512)
            mHead += QByteArray::fromRawData(data, std::min(size, qint64(512 - mHead.size())));
        mTotal += size;
        const qint64 last = std::min(size, qint64(SheetDataEnd.size()));
        // The carry keeps the last 12 bytes seen across all pieces, even when a piece is shorter
        // than 12.
        mCarry = (mCarry + QByteArray::fromRawData(data + size - last, last)).right(SheetDataEnd.size());
        // These are the last 64 bytes, where closed() looks for the root's closing tag.
        mTail = (mTail + QByteArray::fromRawData(data, size).right(64)).right(64);
    }

    qint64 total() const { return mTotal; }

    // The rows' bytes, -1 without a <sheetData> element.
    qint64 rowBytes() const { return mRowsStart >= 0 && mRowsEnd >= mRowsStart ? mRowsEnd - mRowsStart : -1; }
    // How many rows end in the part.
    qint64 rows() const { return mRows; }

    // Ends with the closing tag of its root element, so nothing was cut
    // off its end.
    bool closed() const
    {
        // Steps past the XML declaration and any comment or doctype (a '<' followed by '?' or '!')
        // to reach the first element tag.
        qsizetype at = 0;
        while ((at = mHead.indexOf('<', at)) >= 0 && at + 1 < mHead.size()
               && (mHead[at + 1] == '?' || mHead[at + 1] == '!'))
            ++at;
        if (at < 0 || at + 1 >= mHead.size())
            return false;
        qsizetype nameEnd = at + 1;
        while (nameEnd < mHead.size() && !QByteArrayLiteral(" \t\r\n/>").contains(mHead[nameEnd]))
            ++nameEnd;
        // For a head starting <?xml ...?><worksheet xmlns=...>, the name is "worksheet", and the
        // tail must end with </worksheet> once trailing whitespace is trimmed.
        const QByteArray closing = "</" + mHead.mid(at + 1, nameEnd - at - 1) + '>';
        // An empty name, as in "<>" or "</", fails the check.
        return nameEnd > at + 1 && mTail.trimmed().endsWith(closing);
    }

private:
    static qint64 count(const char *bytes, qint64 size)
    {
        qint64 found = 0;
        const char *from = bytes;
        const char *const end = bytes + size;
        // Matches are counted without overlap, resuming after each tag found.
        while (const void *at = memmem(from, size_t(end - from), RowEnd.constData(), RowEnd.size())) {
            ++found;
            from = static_cast<const char *>(at) + RowEnd.size();
        }
        return found;
    }

    // Notes where the rows begin and the last place they end in `size`
    // bytes that lie at `base` in the part.
    void find(const char *bytes, qint64 size, qint64 base)
    {
        // Only the first <sheetData> sets the start, at the byte just after its tag.
        if (mRowsStart < 0) {
            if (const void *at = memmem(bytes, size_t(size), SheetDataStart.constData(), SheetDataStart.size()))
                mRowsStart = base + (static_cast<const char *>(at) - bytes) + SheetDataStart.size();
        }
        const char *from = bytes;
        const char *const end = bytes + size;
        // Each later match moves the end forward, so the last </sheetData> wins. The seam pass and
        // the piece pass may find the same tag, which gives the same offset.
        while (const void *at = memmem(from, size_t(end - from), SheetDataEnd.constData(), SheetDataEnd.size())) {
            from = static_cast<const char *>(at);
            mRowsEnd = std::max(mRowsEnd, base + (from - bytes));
            ++from;
        }
    }

    QByteArray mCarry;
    QByteArray mHead;
    QByteArray mTail;
    qint64 mTotal = 0;
    qint64 mRowsStart = -1;
    qint64 mRowsEnd = -1;
    qint64 mRows = 0;
};

std::vector<Member> centralDirectory(QFile &file)
{
    // A file shorter than the 22-byte end record can hold no archive.
    const qint64 tailSize = std::min(file.size(), LongestEnd);
    if (tailSize < 22 || !file.seek(file.size() - tailSize))
        return {};
    const QByteArray tail = file.read(tailSize);
    // The search runs backwards from the last place a whole end record fits, so the end record
    // nearest the file's end is taken.
    qsizetype end = tail.size() - 22;
    while (end >= 0 && u32(tail.constData() + end) != EndSignature)
        --end;
    if (end < 0)
        return {};
    const char *record = tail.constData() + end;
    // In the end record, offset 10 holds the total entry count, 12 the directory's size and 16 its
    // offset from the file's start.
    const quint16 count = u16(record + 10);
    const quint32 size = u32(record + 12);
    if (!file.seek(u32(record + 16)))
        return {};
    const QByteArray directory = file.read(size);
    if (directory.size() != qsizetype(size))
        return {};

    std::vector<Member> members;
    qsizetype at = 0;
    // Each central entry is 46 fixed bytes followed by a name, an extra field and a comment, whose
    // lengths are at offsets 28, 30 and 32.
    for (quint16 i = 0; i < count; ++i) {
        if (at + 46 > directory.size() || u32(directory.constData() + at) != CentralSignature)
            return {};
        const char *entry = directory.constData() + at;
        Member member;
        // In the entry, the method is at offset 10, the CRC at 16, the compressed size at 20, the
        // inflated size at 24 and the local header's offset at 42.
        member.method = u16(entry + 10);
        member.crc = u32(entry + 16);
        member.packed = u32(entry + 20);
        member.size = u32(entry + 24);
        member.offset = u32(entry + 42);
        const quint16 nameSize = u16(entry + 28);
        member.name = directory.mid(at + 46, nameSize);
        at += 46 + nameSize + u16(entry + 30) + u16(entry + 32);
        // An entry running past the directory voids the whole list, and an empty list fails the
        // check.
        if (at > directory.size())
            return {};
        members.push_back(member);
    }
    return members;
}

bool scanMember(QFile &file, const Member &member, PartScan &scan)
{
    if (!file.seek(member.offset))
        return false;
    const QByteArray local = file.read(30);
    if (local.size() != 30 || u32(local.constData()) != LocalSignature)
        return false;
    // The data follows the 30-byte local header, its name and its extra field. Their lengths are
    // at offsets 26 and 28 of the local header, which may differ from the central entry's.
    if (!file.seek(member.offset + 30 + u16(local.constData() + 26) + u16(local.constData() + 28)))
        return false;
    // Only stored and deflated members are read; any other method fails the check.
    if (member.method != Stored && member.method != Deflated)
        return false;

    z_stream stream{};
    // Negative window bits select raw deflate data without a zlib header, as zip members hold it.
    if (member.method == Deflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    QByteArray out(Chunk, Qt::Uninitialized);
    uLong crc = crc32(0, nullptr, 0);
    // `left` counts compressed bytes still to read; an empty read stops the loop and fails the
    // result.
    qint64 left = member.packed;
    int status = Z_OK;
    bool readable = true;
    while (left > 0 && readable && status == Z_OK) {
        const QByteArray in = file.read(std::min(left, Chunk));
        readable = !in.isEmpty();
        left -= in.size();
        if (member.method == Stored) {
            crc = crc32(crc, reinterpret_cast<const Bytef *>(in.constData()), uInt(in.size()));
            scan.add(in.constData(), in.size());
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        stream.avail_in = uInt(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            // Nothing more to give for this input.
            if (status == Z_BUF_ERROR) {
                status = Z_OK;
                break;
            }
            const qint64 produced = out.size() - stream.avail_out;
            crc = crc32(crc, reinterpret_cast<const Bytef *>(out.constData()), uInt(produced));
            scan.add(out.constData(), produced);
        } while (status == Z_OK && stream.avail_out == 0);
    }
    if (member.method == Deflated) {
        inflateEnd(&stream);
        // A deflated member must reach its stream's end; a stream cut short never reaches
        // Z_STREAM_END, so it fails here.
        if (status != Z_STREAM_END)
            return false;
    }
    // Passes only when all packed bytes were read and both the CRC and the byte count of the
    // inflated data match the directory.
    return readable && left == 0 && crc == member.crc && scan.total() == qint64(member.size);
}

} // namespace

bool workbookIsWhole(const QString &path, const std::vector<SheetDataSize> &sheets)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::vector<Member> members = centralDirectory(file);
    if (members.empty())
        return false;
    std::size_t sheetsSeen = 0;
    for (const Member &member : members) {
        PartScan scan;
        // Every member, not only the sheets asked about, must read back whole and end with its
        // root element's closing tag.
        if (!scanMember(file, member, scan) || !scan.closed())
            return false;
        for (const SheetDataSize &sheet : sheets) {
            if (sheet.part != member.name)
                continue;
            // A negative expected byte count skips the size check, but the row count is always
            // compared.
            if ((sheet.bytes >= 0 && scan.rowBytes() != sheet.bytes) || scan.rows() != sheet.rows)
                return false;
            ++sheetsSeen;
        }
    }
    // Each sheet asked about must have matched a member; one listed under a name no member has
    // leaves the count short, and the check fails.
    return sheetsSeen == sheets.size();
}

} // namespace metrolog
