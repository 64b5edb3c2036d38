/*
 * Splits a stream of captured input-report bytes into whole reports and turns each into characters
 * through hidReportPayload. The start of a report that a piece ends inside waits in mPartial.
 * CH9325 and HE2325U reports are cut by a fixed count of eight bytes. CP2110 reports are cut by
 * their first byte, which gives their length.
 */
#include "HidCaptureDecoder.h"

namespace metrolog {

namespace {

constexpr int WchReportSize = 8;
constexpr int Cp2110MaxData = 63;

bool isWch(HidChip chip)
{
    return chip == HidChip::CH9325 || chip == HidChip::HE2325U;
}

} // namespace

HidCaptureDecoder::HidCaptureDecoder(HidChip chip)
    : mChip(chip)
{
}

QByteArray HidCaptureDecoder::append(const char *data, qsizetype size)
{
    QByteArray payload;
    qsizetype at = 0;
    if (isWch(mChip)) {
        if (!mPartial.isEmpty()) {
            // Takes only what the held report still needs, or the whole piece if it is shorter:
            // with 5 bytes held and a 10-byte piece, 3 are taken and the loop resumes at 3.
            const qsizetype missing = qMin<qsizetype>(WchReportSize - mPartial.size(), size);
            mPartial.append(data, missing);
            at = missing;
            if (mPartial.size() < WchReportSize)
                return payload;
            payload += hidReportPayload(mChip, mPartial);
            mPartial.clear();
        }
        for (; at + WchReportSize <= size; at += WchReportSize)
            payload += hidReportPayload(mChip, QByteArray::fromRawData(data + at, WchReportSize));
        // The tail shorter than a report (0 to 7 bytes) waits for the next piece.
        mPartial.append(data + at, size - at);
    } else if (mChip == HidChip::CP2110) {
        // A report is its id n (1 to 63), then n characters.
        for (; at < size; ++at) {
            const char byte = data[at];
            if (mPartial.isEmpty()) {
                const int count = static_cast<unsigned char>(byte);
                // Not a data report's id: step over the byte to find the next one.
                if (count == 0 || count > Cp2110MaxData)
                    continue;
            }
            mPartial.append(byte);
            // A report is complete once it holds its id plus that many characters: id 3 completes
            // at 4 bytes.
            if (mPartial.size() == static_cast<unsigned char>(mPartial.at(0)) + 1) {
                payload += hidReportPayload(mChip, mPartial);
                mPartial.clear();
            }
        }
    }
    return payload;
}

} // namespace metrolog
