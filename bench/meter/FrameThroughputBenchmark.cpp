// Frames assembled and decoded per second from a recorded stream, delivered
// in reads the size a USB-serial adapter hands over, compared with the
// meter's own rate.

#include "meter/FrameAssembler.h"
#include "meter/FrameDecoder.h"
#include "simulator/MeterScenario.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// 2400 baud at 10 bits per character and 11 characters per frame: the most
// frames the meter can send in a second.
constexpr double MeterFramesPerSecond = 2400.0 / 110.0;

constexpr int RecordedFrames = 1000;

// The noisy scenario's stream: frames with garbage and partial frames
// between them, as a receiver sees after plugging in mid-stream.
QByteArray recordedStream()
{
    auto scenario = metrolog::MeterScenario::create(QStringLiteral("noisy"));
    QByteArray stream;
    for (int i = 0; i < RecordedFrames; ++i)
        stream += scenario->next();
    return stream;
}

// Cuts the stream into reads of 1 to maxRead characters in a fixed
// irregular pattern.
std::vector<QByteArray> reads(const QByteArray &stream, int maxRead)
{
    static const int pattern[] = {1, 3, 2, 7, 5, 11, 4, 64, 6, 9};
    std::vector<QByteArray> chunks;
    qsizetype at = 0;
    for (int i = 0; at < stream.size(); ++i) {
        const qsizetype length = std::min<qsizetype>(std::min(pattern[i % 10], maxRead), stream.size() - at);
        chunks.push_back(stream.mid(at, length));
        at += length;
    }
    return chunks;
}

void BM_AssembleAndDecode(benchmark::State &state)
{
    const std::vector<QByteArray> chunks = reads(recordedStream(), static_cast<int>(state.range(0)));
    std::int64_t frames = 0;
    for (auto _ : state) {
        metrolog::FrameAssembler assembler;
        for (const QByteArray &chunk : chunks) {
            // The serial control hands its bytes over as Latin-1 text.
            for (const metrolog::MeterFrame &frame : assembler.append(QString::fromLatin1(chunk))) {
                benchmark::DoNotOptimize(metrolog::DecodeStream(frame));
                ++frames;
            }
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_meter_rate"] =
        benchmark::Counter(static_cast<double>(frames) / MeterFramesPerSecond, benchmark::Counter::kIsRate);
    state.counters["s_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reads of at most 1, 4, 11 and 64 characters.
BENCHMARK(BM_AssembleAndDecode)->Arg(1)->Arg(4)->Arg(11)->Arg(64);

} // namespace

BENCHMARK_MAIN();
