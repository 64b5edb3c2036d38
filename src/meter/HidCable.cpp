#include "HidCable.h"

#include "HidCaptureDecoder.h"

#include <QLatin1StringView>

namespace metrolog {

namespace {

// CH9325 and HE2325U input reports: a count byte 0xF0 | n, then room for 7.
constexpr int WchReportSize = 8;
constexpr int WchMaxData = WchReportSize - 1;
// CP2110 data reports carry their length as the report id.
constexpr int Cp2110MaxData = 63;

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray result;
    for (unsigned char b : list)
        result.append(static_cast<char>(b));
    return result;
}

QByteArray masked(const char *data, int count)
{
    QByteArray result(data, count);
    for (char &c : result)
        c = static_cast<char>(c & 0x7F);
    return result;
}

bool isWch(HidChip chip)
{
    return chip == HidChip::CH9325 || chip == HidChip::HE2325U;
}

// Exactly four hex digits: no sign, blank or "0x" that a number parser allows.
std::optional<std::uint16_t> hexId(QStringView text)
{
    if (text.size() != 4)
        return std::nullopt;
    std::uint16_t value = 0;
    for (QChar c : text) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            return std::nullopt;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

} // namespace

const std::vector<HidCableModel> &knownHidCables()
{
    static const std::vector<HidCableModel> cables = {
        {HidChip::HE2325U, 0x04fa, 0x2490, QStringLiteral("HE2325U"), true},
        {HidChip::CH9325, 0x1a86, 0xe008, QStringLiteral("CH9325"), true},
        {HidChip::CP2110, 0x10c4, 0xea80, QStringLiteral("CP2110"), true},
        {HidChip::CH9329, 0x1a86, 0xe429, QStringLiteral("CH9329"), false},
    };
    return cables;
}

std::optional<HidCableModel> hidCableFor(std::uint16_t vendorId, std::uint16_t productId)
{
    for (const HidCableModel &cable : knownHidCables()) {
        if (cable.vendorId == vendorId && cable.productId == productId)
            return cable;
    }
    return std::nullopt;
}

std::optional<HidChip> hidChipByName(const QString &name)
{
    for (const HidCableModel &cable : knownHidCables()) {
        if (cable.supported && name.compare(cable.chipName, Qt::CaseInsensitive) == 0)
            return cable.chip;
    }
    return std::nullopt;
}

std::vector<QByteArray> hidStartReports(HidChip chip)
{
    switch (chip) {
    case HidChip::CH9325:
    case HidChip::HE2325U:
        // Report 0: 2400 baud as 16-bit little endian, two unknown zero
        // bytes, data bits as (bits - 5). Eight bits, so the meter's parity
        // bit arrives in bit 7 and is masked off on reading.
        return {bytes({0x00, 0x60, 0x09, 0x00, 0x00, 0x03})};
    case HidChip::CP2110:
        // Enable the UART; 2400 baud (32-bit big endian), no parity, no flow
        // control, 8 data bits (code 3), one stop bit; purge both FIFOs so
        // nothing from before this open is delivered. Eight bits without
        // parity take the same time on the wire as the meter's seven with
        // parity, whose bit arrives in bit 7 and is masked off on reading;
        // sources disagree on which parity code means odd.
        return {bytes({0x41, 0x01}), bytes({0x50, 0x00, 0x00, 0x09, 0x60, 0x00, 0x00, 0x03, 0x00}),
                bytes({0x43, 0x03})};
    case HidChip::CH9329:
        break;
    }
    return {};
}

QByteArray hidReportPayload(HidChip chip, const QByteArray &report)
{
    if (report.isEmpty())
        return {};
    const auto head = static_cast<unsigned char>(report.at(0));
    int count = 0;
    if (isWch(chip)) {
        if ((head & 0xF0) != 0xF0)
            return {};
        count = head & 0x0F;
        if (count > WchMaxData)
            return {};
    } else if (chip == HidChip::CP2110) {
        count = head;
        if (count > Cp2110MaxData)
            return {};
    } else {
        return {};
    }
    if (count == 0 || count > report.size() - 1)
        return {};
    return masked(report.constData() + 1, count);
}

QByteArray hidCapturePayload(HidChip chip, const QByteArray &capture)
{
    return HidCaptureDecoder(chip).append(capture.constData(), capture.size());
}

QString hidDeviceName(std::uint16_t vendorId, std::uint16_t productId, const QString &path)
{
    QString name = QStringLiteral("hid:%1:%2")
                       .arg(vendorId, 4, 16, QLatin1Char('0'))
                       .arg(productId, 4, 16, QLatin1Char('0'));
    if (!path.isEmpty())
        name += QLatin1Char('@') + path;
    return name;
}

std::optional<HidDeviceName> parseHidDeviceName(const QString &name)
{
    const QLatin1StringView prefix("hid:");
    if (!name.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(name).mid(prefix.size());
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    const QStringView ids = at < 0 ? rest : rest.left(at);
    if (ids.size() != 9 || ids.at(4) != QLatin1Char(':'))
        return std::nullopt;
    const auto vendorId = hexId(ids.left(4));
    const auto productId = hexId(ids.mid(5));
    if (!vendorId || !productId)
        return std::nullopt;
    QString path;
    if (at >= 0) {
        path = rest.mid(at + 1).toString();
        if (path.isEmpty())
            return std::nullopt;
    }
    return HidDeviceName{*vendorId, *productId, path};
}

} // namespace metrolog
