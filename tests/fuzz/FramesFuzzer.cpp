// Feeds arbitrary bytes to the frame assembler in arbitrary chunks and
// decodes every frame, checking what the display and the store rely on.

#include "meter/FrameAssembler.h"
#include "meter/FrameDecoder.h"
#include "meter/MeasurementTexts.h"
#include "meter/ValueText.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkReading(const metrolog::MeterFrame &frame)
{
    for (const std::uint8_t element : frame)
        check(element <= 15);
    check(frame[9] == 13);
    check(frame[10] == 10);

    const metrolog::Reading r = metrolog::DecodeStream(frame);
    check(metrolog::isMultiplierConstant(r.UT_Multiply));
    check(r.UT_Range >= 0 && r.UT_Range <= 7);
    check(r.UT_Unit >= 0 && r.UT_Unit <= 15);
    check(r.UT_ACDC >= 0 && r.UT_ACDC <= 3);
    check(r.UT_AUTO >= 0 && r.UT_AUTO <= 7);
    check(r.UT_Digits >= 0 && r.UT_Digits <= 166665);
    check(r.UT_Sign == 1.0 || r.UT_Sign == -1.0);
    if (r.UT_Unit == 12)
        check(r.UT_Sign == 1.0);
    check(metrolog::GetUNITtxt(r.UT_Unit, r.UT_Range, r.UT_AUTO) != QStringLiteral("?"));
    metrolog::GetACDCtxt(r.UT_ACDC);
    metrolog::GetAUTOtxt(r.UT_AUTO);
    const QString value = metrolog::readingValueText(r.UT_Digits, r.UT_Sign, r.UT_Multiply);
    check(!value.isEmpty() && !value.contains(QLatin1Char('e')));
    const qsizetype point = value.indexOf(QLatin1Char('.'));
    check((point < 0 ? 0 : value.size() - point - 1) == metrolog::displayDecimals(r.UT_Multiply).value_or(-1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte of each piece gives the length of the chunk after it,
    // so the fuzzer explores every way a read can cut the stream.
    metrolog::FrameAssembler chunked;
    std::vector<metrolog::MeterFrame> chunkedFrames;
    QByteArray whole;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at] % 40, size - at - 1);
        const char *chunk = reinterpret_cast<const char *>(data + at + 1);
        whole.append(chunk, static_cast<qsizetype>(length));
        for (const metrolog::MeterFrame &frame : chunked.append(QString::fromLatin1(chunk, static_cast<qsizetype>(length)))) {
            checkReading(frame);
            chunkedFrames.push_back(frame);
        }
        const QString &pending = chunked.pending();
        check(pending.size() <= metrolog::FrameAssembler::MaxPending);
        for (const QChar c : pending)
            check((c.unicode() & 127) != 10);
        at += length + 1;
    }

    // How the stream was cut must not change what it yields.
    metrolog::FrameAssembler inOneRead;
    check(inOneRead.append(QString::fromLatin1(whole)) == chunkedFrames);
    check(inOneRead.pending() == chunked.pending());
    check(inOneRead.droppedFrames() == chunked.droppedFrames());
    return 0;
}
