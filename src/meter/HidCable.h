#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace metrolog {

// The UART bridge inside a USB interface cable that shows up as a HID device
// (/dev/hidrawN) rather than as a serial port.
enum class HidChip { CH9325, HE2325U, CP2110, CH9329 };

struct HidCableModel {
    HidChip chip;
    std::uint16_t vendorId;
    std::uint16_t productId;
    QString chipName;
    // False where no host-side configuration is known that gives the meter's
    // 2400 baud: the CH9329 runs fixed at 9600 baud 8N1.
    bool supported;
};

// The four known cables: HE2325U 04fa:2490, CH9325 1a86:e008, CP2110
// 10c4:ea80 and CH9329 1a86:e429.
const std::vector<HidCableModel> &knownHidCables();

std::optional<HidCableModel> hidCableFor(std::uint16_t vendorId, std::uint16_t productId);

// "ch9325", "he2325u" or "cp2110" in any letter case; the CH9329 has no name
// here, as nothing can be decoded from it.
std::optional<HidChip> hidChipByName(const QString &name);

// The feature reports that configure the bridge for the meter, in the order
// they are sent at every open; byte 0 of each is the report id, as
// hid_send_feature_report takes it.
std::vector<QByteArray> hidStartReports(HidChip chip);

// The received characters in one input report as hid_read gives it, with the
// parity bit (bit 7) cleared. CH9325 and HE2325U: 8 bytes, byte 0 is 0xF0 | n
// and n characters follow. CP2110: byte 0 is n (1 to 63), the report id, and
// n characters follow. Empty for n = 0 and for a report that is not a data
// report or is shorter than its n says.
QByteArray hidReportPayload(HidChip chip, const QByteArray &report);

// All characters in a capture as `cat /dev/hidrawN > FILE` writes it: input
// reports back to back, 8 bytes each for the CH9325 and HE2325U, n + 1 bytes
// each (the id n, then n characters) for the CP2110.
QByteArray hidCapturePayload(HidChip chip, const QByteArray &capture);

// The device name kept in the settings for a cable: "hid:1a86:e008", or with
// the device path as a tie-break between two equal cables,
// "hid:1a86:e008@/dev/hidraw3".
QString hidDeviceName(std::uint16_t vendorId, std::uint16_t productId, const QString &path = {});

struct HidDeviceName {
    std::uint16_t vendorId;
    std::uint16_t productId;
    QString path;
};

// The parts of a name made by hidDeviceName (hex digits in any letter case);
// nothing for any other text, so serial port names pass by untouched.
std::optional<HidDeviceName> parseHidDeviceName(const QString &name);

} // namespace metrolog
