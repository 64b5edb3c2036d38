/*
 * Tests the HID cable layer. hidReportPayload takes the received characters out of one input
 * report: on CH9325 and HE2325U the report is 8 bytes headed by the count byte 0xF0 plus n, and on
 * CP2110 the first byte is the count n. hidCapturePayload and HidCaptureDecoder do the same over a
 * run of reports, whole or in pieces, and their output feeds FrameAssembler. Further tests pin the
 * start reports, the known vendor and product ids, chip and device names, and which cables the
 * udev rules file opens.
 */
#include "WireBytes.h"
#include "meter/FrameAssembler.h"
#include "meter/HidCable.h"
#include "meter/HidCaptureDecoder.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace metrolog {
namespace {

// Builds a WCH report: 0xF0 ORed with the data length, then the data, then 0x55 filler up to 8
// bytes, so "01" gives F2 30 31 55 55 55 55 55. The data must be 7 bytes or fewer.
QByteArray wchReport(const QByteArray &data)
{
    QByteArray report = QByteArray(1, static_cast<char>(0xF0 | data.size())) + data;
    report.append(QByteArray(8 - report.size(), '\x55'));
    return report;
}

// A CP2110 report is just the length byte and the data, with no filler.
QByteArray cp2110Report(const QByteArray &data)
{
    return QByteArray(1, static_cast<char>(data.size())) + data;
}

struct ReportCase {
    const char *name;
    HidChip chip;
    QByteArray report;
    QByteArray payload;
};

// Every payload has bit 7 cleared, so 0xB0 gives '0'. A report gives nothing when its count asks
// for more bytes than it holds (0xF8 in an 8-byte report, or 0xF5 with two bytes), when a WCH
// report's first byte lacks the 0xF0 high nibble, and for the unsupported CH9329.
const ReportCase ReportCases[] = {
    {"WchTwoCharacters", HidChip::CH9325, bytes({0xF2, '0', '1', 0, 0, 0, 0, 0}), "01"},
    {"WchSevenCharacters", HidChip::CH9325, bytes({0xF7, '0', '9', '9', '6', '1', '0', '3'}), "0996103"},
    {"WchPaddingIsNotData", HidChip::CH9325, bytes({0xF1, '0', '5', '5', '5', '5', '5', '5'}), "0"},
    {"WchEmptyReport", HidChip::CH9325, bytes({0xF0, 0, 0, 0, 0, 0, 0, 0}), ""},
    {"WchParityBitsCleared", HidChip::CH9325, bytes({0xF3, 0xB0, 0x8D, 0x8A, 0, 0, 0, 0}), "0\r\n"},
    {"WchCountBeyondReport", HidChip::CH9325, bytes({0xF8, '0', '0', '0', '0', '0', '0', '0'}), ""},
    {"WchShortRead", HidChip::CH9325, bytes({0xF5, '0', '1'}), ""},
    {"WchNotACountByte", HidChip::CH9325, bytes({0x02, '0', '1', 0, 0, 0, 0, 0}), ""},
    {"WchNothingRead", HidChip::CH9325, QByteArray(), ""},
    {"He2325uSameReports", HidChip::HE2325U, bytes({0xF3, 0xB0, 0x8D, 0x8A, 0, 0, 0, 0}), "0\r\n"},
    {"He2325uEmptyReport", HidChip::HE2325U, bytes({0xF0, '1', '1', '1', '1', '1', '1', '1'}), ""},
    {"Cp2110TwoCharacters", HidChip::CP2110, bytes({0x02, '0', '1'}), "01"},
    {"Cp2110ParityBitsCleared", HidChip::CP2110, bytes({0x03, 0xB0, 0x8D, 0x8A}), "0\r\n"},
    {"Cp2110PaddingIsNotData", HidChip::CP2110, bytes({0x01, '0', '1', '1'}), "0"},
    {"Cp2110EmptyReport", HidChip::CP2110, bytes({0x00, '0'}), ""},
    {"Cp2110CountBeyondReport", HidChip::CP2110, bytes({0x04, '0', '1'}), ""},
    {"Cp2110FeatureReportId", HidChip::CP2110, bytes({0x41, 0x01}), ""},
    {"Cp2110LargestReport", HidChip::CP2110, cp2110Report(QByteArray(63, '\xB1')), QByteArray(63, '1')},
    {"Ch9329GivesNothing", HidChip::CH9329, bytes({0xF2, '0', '1', 0, 0, 0, 0, 0}), ""},
};

class HidReportPayloadTest : public testing::TestWithParam<ReportCase> {};

TEST_P(HidReportPayloadTest, GivesTheReceivedCharacters)
{
    const ReportCase &c = GetParam();
    // Comparing hex text makes a failure print the bytes readably.
    EXPECT_EQ(hidReportPayload(c.chip, c.report).toHex(' '), c.payload.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Reports, HidReportPayloadTest, testing::ValuesIn(ReportCases),
                         [](const testing::TestParamInfo<ReportCase> &info) { return info.param.name; });

// The WCH chips share one start report, the CP2110 needs three in this order, and CH9329 gets
// none.
TEST(HidCable, StartReportsInOrder)
{
    const std::vector<QByteArray> wch = {bytes({0x00, 0x60, 0x09, 0x00, 0x00, 0x03})};
    EXPECT_EQ(hidStartReports(HidChip::CH9325), wch);
    EXPECT_EQ(hidStartReports(HidChip::HE2325U), wch);
    const std::vector<QByteArray> cp2110 = {bytes({0x41, 0x01}),
                                            bytes({0x50, 0x00, 0x00, 0x09, 0x60, 0x00, 0x00, 0x03, 0x00}),
                                            bytes({0x43, 0x03})};
    EXPECT_EQ(hidStartReports(HidChip::CP2110), cp2110);
    EXPECT_TRUE(hidStartReports(HidChip::CH9329).empty());
}

// Real frames as the cable delivers them: parity in bit 7, cut into reports
// of every size the chip allows, with empty reports in between.
TEST(HidCable, FramesSplitOverReportsReachTheAssemblerWhole)
{
    const std::vector<std::string> frames = {"000001102\r\n", "099610300\r\n", "::0<:5401\r\n"};
    std::string stream;
    for (const std::string &f : frames)
        stream += f;
    QByteArray wire;
    for (char c : stream)
        wire.append(withOddParity(c));
    // The expected frames come from the plain stream in one read; the three-frame check keeps an
    // empty expectation from passing trivially.
    std::vector<MeterFrame> expected;
    {
        FrameAssembler plain;
        expected = plain.append(QString::fromLatin1(stream.data(), static_cast<qsizetype>(stream.size())));
        ASSERT_EQ(expected.size(), frames.size());
    }
    struct Chip {
        HidChip chip;
        int maxData;
        // maxData is the most data one report can hold: 7 beside the WCH count byte in 8 bytes,
        // and 63 for the CP2110.
        QByteArray (*report)(const QByteArray &);
    };
    for (const Chip &chip : {Chip{HidChip::CH9325, 7, wchReport}, Chip{HidChip::HE2325U, 7, wchReport},
                             Chip{HidChip::CP2110, 63, cp2110Report}}) {
        // Tries every report size from 1 to the maximum, with each data report followed by an
        // empty one; the last report may be shorter, because mid stops at the end.
        for (int size = 1; size <= chip.maxData; ++size) {
            FrameAssembler assembler;
            std::vector<MeterFrame> got;
            for (qsizetype at = 0; at < wire.size(); at += size) {
                for (const QByteArray &report : {chip.report(wire.mid(at, size)), chip.report({})}) {
                    // The assembler must rebuild frames across report boundaries from payloads
                    // whose parity bits hidReportPayload has already cleared.
                    for (const MeterFrame &f : assembler.append(QString::fromLatin1(hidReportPayload(chip.chip, report))))
                        got.push_back(f);
                }
            }
            EXPECT_EQ(got, expected) << "reports of " << size << " for chip " << static_cast<int>(chip.chip);
        }
    }
}

struct CaptureCase {
    const char *name;
    HidChip chip;
    QByteArray capture;
    QByteArray payload;
};

// Payloads join all the reports in order. A WCH report with an impossible count (0xF9) is skipped
// as a whole 8 bytes, a truncated final report gives nothing, and the bytes 0x00 0x50 between
// CP2110 reports add nothing.
const CaptureCase CaptureCases[] = {
    {"WchReportsBackToBack", HidChip::CH9325,
     wchReport("000") + wchReport({}) + wchReport("\xB0\xB1\x31\xB0\x32\x8D\x8A") + wchReport({}),
     "00001102\r\n"},
    {"WchMalformedReportSkippedWhole", HidChip::HE2325U,
     wchReport("12") + bytes({0xF9, '9', '9', '9', '9', '9', '9', '9'}) + wchReport("34"), "1234"},
    {"WchTruncatedLastReport", HidChip::CH9325, wchReport("12") + bytes({0xF5, '3', '4'}), "12"},
    {"Cp2110ReportsOfMixedLengths", HidChip::CP2110,
     cp2110Report("0") + cp2110Report("\xB0\xB0\x30\x30\x31\x31\x30") + cp2110Report("\x32\x8D\x8A"),
     "000001102\r\n"},
    {"Cp2110ForeignByteSkipped", HidChip::CP2110, cp2110Report("12") + bytes({0x00, 0x50}) + cp2110Report("34"),
     "1234"},
    {"Cp2110TruncatedLastReport", HidChip::CP2110, cp2110Report("12") + bytes({0x05, '3', '4'}), "12"},
    {"EmptyCapture", HidChip::CP2110, QByteArray(), ""},
    {"Ch9329GivesNothing", HidChip::CH9329, wchReport("12"), ""},
};

class HidCapturePayloadTest : public testing::TestWithParam<CaptureCase> {};

TEST_P(HidCapturePayloadTest, GivesAllCharacters)
{
    const CaptureCase &c = GetParam();
    EXPECT_EQ(hidCapturePayload(c.chip, c.capture).toHex(' '), c.payload.toHex(' '));
}

// Read from a pipe, a capture arrives in pieces cut anywhere, also inside
// a report.
TEST_P(HidCapturePayloadTest, GivesTheSameCharactersInPieces)
{
    const CaptureCase &c = GetParam();
    // Pieces of 1 to 9 bytes put cuts inside every 8-byte WCH report and most CP2110 reports. The
    // decoder must carry partial reports across append calls, so that the joined output equals the
    // one-call payload.
    for (qsizetype piece = 1; piece <= 9; ++piece) {
        HidCaptureDecoder decoder(c.chip);
        QByteArray payload;
        for (qsizetype at = 0; at < c.capture.size(); at += piece)
            payload += decoder.append(c.capture.constData() + at, qMin(piece, c.capture.size() - at));
        EXPECT_EQ(payload.toHex(' '), c.payload.toHex(' ')) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, HidCapturePayloadTest, testing::ValuesIn(CaptureCases),
                         [](const testing::TestParamInfo<CaptureCase> &info) { return info.param.name; });

TEST(HidCable, KnownCablesByVendorAndProduct)
{
    struct Expected {
        std::uint16_t vendorId;
        std::uint16_t productId;
        HidChip chip;
        const char *name;
        bool supported;
    };
    const Expected cables[] = {
        {0x04fa, 0x2490, HidChip::HE2325U, "HE2325U", true},
        {0x1a86, 0xe008, HidChip::CH9325, "CH9325", true},
        {0x10c4, 0xea80, HidChip::CP2110, "CP2110", true},
        {0x1a86, 0xe429, HidChip::CH9329, "CH9329", false},
    };
    // The size check makes the table complete, because knownHidCables must list exactly these
    // four.
    ASSERT_EQ(knownHidCables().size(), std::size(cables));
    for (const Expected &e : cables) {
        const auto cable = hidCableFor(e.vendorId, e.productId);
        ASSERT_TRUE(cable.has_value()) << e.name;
        EXPECT_EQ(cable->chip, e.chip);
        EXPECT_EQ(cable->chipName, QString::fromLatin1(e.name));
        // CH9329 is known by its ids but marked unsupported.
        EXPECT_EQ(cable->supported, e.supported) << e.name;
    }
    EXPECT_FALSE(hidCableFor(0x1a86, 0x7523).has_value()) << "a CH340 serial adapter is no HID cable";
    // Swapped vendor and product ids match nothing, so the lookup uses both ids in their own
    // places.
    EXPECT_FALSE(hidCableFor(0xe008, 0x1a86).has_value());
}

TEST(HidCable, ChipByName)
{
    EXPECT_EQ(hidChipByName(QStringLiteral("ch9325")), HidChip::CH9325);
    EXPECT_EQ(hidChipByName(QStringLiteral("CH9325")), HidChip::CH9325);
    EXPECT_EQ(hidChipByName(QStringLiteral("He2325U")), HidChip::HE2325U);
    EXPECT_EQ(hidChipByName(QStringLiteral("cp2110")), HidChip::CP2110);
    // Names match regardless of case but are otherwise exact: a trailing space, a prefix, another
    // chip or an empty name gives none, and CH9329 has no chip by name.
    for (const char *other : {"ch9329", "", "ch932", "ch9325 ", "cp2102"})
        EXPECT_FALSE(hidChipByName(QString::fromLatin1(other)).has_value()) << other;
}

TEST(HidCable, DeviceNameRoundTrip)
{
    struct Case {
        std::uint16_t vendorId;
        std::uint16_t productId;
        const char *path;
        const char *name;
    };
    // A device name is 'hid:' followed by four lowercase hex digits each for vendor and product,
    // plus '@' and the path when there is one; the path comes back unchanged, even with colons in
    // it.
    const Case cases[] = {
        {0x1a86, 0xe008, "", "hid:1a86:e008"},
        {0x1a86, 0xe008, "/dev/hidraw3", "hid:1a86:e008@/dev/hidraw3"},
        {0x04fa, 0x2490, "", "hid:04fa:2490"},
        {0x0001, 0xffff, "1-1.4:1.0", "hid:0001:ffff@1-1.4:1.0"},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(hidDeviceName(c.vendorId, c.productId, path), QString::fromLatin1(c.name));
        const auto parsed = parseHidDeviceName(QString::fromLatin1(c.name));
        ASSERT_TRUE(parsed.has_value()) << c.name;
        EXPECT_EQ(parsed->vendorId, c.vendorId);
        EXPECT_EQ(parsed->productId, c.productId);
        EXPECT_EQ(parsed->path, path);
    }
    // Parsing accepts uppercase hex digits, though the prefix itself must be lowercase 'hid:', as
    // the next test shows.
    const auto upper = parseHidDeviceName(QStringLiteral("hid:1A86:E008"));
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(upper->productId, 0xe008);
}

TEST(HidCable, OtherNamesAreNoHidDevice)
{
    // These are rejected: no ids, one id, three or five digits, a 0x, sign or space in the digits,
    // a dash separator, '@' with no path, a non-hex digit, an uppercase prefix and a leading
    // space.
    for (const char *name : {"/dev/ttyUSB0", "ttyS0", "hid:", "hid:1a86", "hid:1a86:e00", "hid:1a86:e0081",
                             "hid:0x1a:e008", "hid:+a86:e008", "hid: a86:e008", "hid:1a86-e008", "hid:1a86:e008@",
                             "hid:1g86:e008", "HID:1a86:e008", " hid:1a86:e008"})
        EXPECT_FALSE(parseHidDeviceName(QString::fromLatin1(name)).has_value()) << name;
}

// The udev rule opens the hidraw node of every cable Metrolog reads to the
// logged-in user, and no other: the CH9329 is also a keyboard and mouse
// emulator, and Metrolog never opens it.
TEST(HidCable, TheUdevRuleOpensExactlyTheSupportedCables)
{
    // UDEV_RULES_PATH is a macro that gives the rules file's path.
    QFile file(QStringLiteral(UDEV_RULES_PATH));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << UDEV_RULES_PATH;
    QStringList accessRules;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString rule = line.trimmed();
        // Only uncommented hidraw rules count, and of those only the ones that grant access
        // through MODE=, GROUP= or uaccess.
        if (rule.startsWith(QLatin1Char('#')) || !rule.contains(QStringLiteral("SUBSYSTEM==\"hidraw\"")))
            continue;
        if (rule.contains(QStringLiteral("MODE=")) || rule.contains(QStringLiteral("GROUP=")) ||
            rule.contains(QStringLiteral("uaccess")))
            accessRules.append(rule);
    }
    for (const HidCableModel &cable : knownHidCables()) {
        // The ids are formatted the way the rule writes them: four hex digits, zero-padded and in
        // lowercase, as QString::arg with base 16 produces.
        const QString ids = QStringLiteral("ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\"")
                                .arg(cable.vendorId, 4, 16, QLatin1Char('0'))
                                .arg(cable.productId, 4, 16, QLatin1Char('0'));
        const auto granting = [&](const QString &rule) { return rule.contains(ids); };
        const bool granted = std::any_of(accessRules.begin(), accessRules.end(), granting);
        // A supported cable needs a granting rule and an unsupported one must have none, so the
        // CH9329 node stays closed.
        EXPECT_EQ(granted, cable.supported) << cable.chipName.toStdString();
    }
}

} // namespace
} // namespace metrolog
