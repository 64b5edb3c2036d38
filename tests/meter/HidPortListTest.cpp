/*
 * Checks how HID meter cables are listed and found again by stored device name, with
 * FakeHidBackend in place of plugged hardware. Each case plugs nodes with USB ids into the
 * backend, builds a HidPortList over it and compares the rows, or the row and entry a stored name
 * resolves to. A row's name carries the chip, ids and node; its device name is "hid:" plus the
 * ids, with "@node" added only where two cables share ids. The last test puts an ordinary serial
 * list ahead of the cable list in a CombinedPortList and checks that rows and lookups span both.
 */
#include "FakeHidBackend.h"
#include "meter/CombinedPortList.h"
#include "meter/HidPortList.h"

#include <gtest/gtest.h>
#include <vector>

namespace metrolog {
namespace {

// A device to plug into the backend: its hidraw node and USB vendor and product ids.
struct Plugged {
    const char *path;
    std::uint16_t vendorId;
    std::uint16_t productId;
};

// The row expected from the list; deviceName must appear as both the input and the output driver
// name.
struct Listed {
    const char *name;
    const char *deviceName;
};

// Equal only when the name and both driver names match, so a row whose driver names differ from
// each other fails.
bool operator==(const SerialPortEntry &entry, const Listed &listed)
{
    return entry.Name == QString::fromUtf8(listed.name) && entry.InputDriverName == QString::fromUtf8(listed.deviceName)
        && entry.OutputDriverName == QString::fromUtf8(listed.deviceName);
}

// Reads rows 0 to SerialPortCount() - 1 in order, so the tests check row order as well as content.
std::vector<SerialPortEntry> entriesOf(const PortList &list)
{
    std::vector<SerialPortEntry> entries;
    for (int i = 0; i < list.SerialPortCount(); ++i)
        entries.push_back(list.SerialPort(i));
    return entries;
}

TEST(HidPortList, ListsTheMeterCablesByChipIdsAndNode)
{
    struct Case {
        const char *name;
        std::vector<Plugged> plugged;
        std::vector<Listed> listed;
    };
    // The mouse at 046d:c077 is left out, so only cable ids are listed. In the third case the two
    // 1a86:e008 cables each get "@/dev/hidrawN", while the single CP2110 keeps its bare name.
    const Case cases[] = {
        {"one cable", {{"/dev/hidraw3", 0x1a86, 0xe008}},
         {{"USB cable (CH9325) 1a86:e008 /dev/hidraw3", "hid:1a86:e008"}}},
        {"every kind, and a mouse that is none",
         {{"/dev/hidraw0", 0x046d, 0xc077}, {"/dev/hidraw1", 0x04fa, 0x2490}, {"/dev/hidraw2", 0x10c4, 0xea80},
          {"/dev/hidraw4", 0x1a86, 0xe429}},
         {{"USB cable (HE2325U) 04fa:2490 /dev/hidraw1", "hid:04fa:2490"},
          {"USB cable (CP2110) 10c4:ea80 /dev/hidraw2", "hid:10c4:ea80"},
          {"USB cable (CH9329) 1a86:e429 /dev/hidraw4", "hid:1a86:e429"}}},
        {"two equal cables carry their nodes",
         {{"/dev/hidraw3", 0x1a86, 0xe008}, {"/dev/hidraw5", 0x1a86, 0xe008}, {"/dev/hidraw6", 0x10c4, 0xea80}},
         {{"USB cable (CH9325) 1a86:e008 /dev/hidraw3", "hid:1a86:e008@/dev/hidraw3"},
          {"USB cable (CH9325) 1a86:e008 /dev/hidraw5", "hid:1a86:e008@/dev/hidraw5"},
          {"USB cable (CP2110) 10c4:ea80 /dev/hidraw6", "hid:10c4:ea80"}}},
        {"nothing plugged in", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidBackend backend;
        for (const Plugged &p : c.plugged)
            backend.plug(QString::fromUtf8(p.path), p.vendorId, p.productId);
        const std::vector<SerialPortEntry> entries = entriesOf(HidPortList(backend));
        // Asserted first so that the indexing into c.listed below stays in range.
        ASSERT_EQ(entries.size(), c.listed.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_TRUE(entries[i] == c.listed[i]) << entries[i].Name.toStdString() << " "
                                                   << entries[i].OutputDriverName.toStdString();
    }
}

// A stored name finds the cable again after a replug gave it another node,
// and finds the right one of two equal cables by its node.
TEST(HidPortList, AStoredNameFindsItsCableWhateverItsNode)
{
    struct Case {
        const char *name;
        std::vector<Plugged> plugged;
        const char *stored;
        int row;
    };
    // A row of -1 means not found. A node that has gone falls back to the ids, hex case does not
    // matter, and a plain device path never matches a cable.
    const Case cases[] = {
        {"one cable", {{"/dev/hidraw3", 0x1a86, 0xe008}}, "hid:1a86:e008", 0},
        {"stored with a node gone since", {{"/dev/hidraw4", 0x1a86, 0xe008}}, "hid:1a86:e008@/dev/hidraw3", 0},
        {"hex digits in capitals", {{"/dev/hidraw3", 0x1a86, 0xe008}}, "hid:1A86:E008", 0},
        {"the second of two by its node",
         {{"/dev/hidraw3", 0x1a86, 0xe008}, {"/dev/hidraw5", 0x1a86, 0xe008}}, "hid:1a86:e008@/dev/hidraw5", 1},
        {"the first of two by its node",
         {{"/dev/hidraw3", 0x1a86, 0xe008}, {"/dev/hidraw5", 0x1a86, 0xe008}}, "hid:1a86:e008@/dev/hidraw3", 0},
        {"another kind of cable", {{"/dev/hidraw3", 0x10c4, 0xea80}}, "hid:1a86:e008", -1},
        {"a serial port's name", {{"/dev/hidraw3", 0x1a86, 0xe008}}, "/dev/hidraw3", -1},
        {"nothing plugged in", {}, "hid:1a86:e008", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHidBackend backend;
        for (const Plugged &p : c.plugged)
            backend.plug(QString::fromUtf8(p.path), p.vendorId, p.productId);
        const HidPortList list(backend);
        const QString stored = QString::fromUtf8(c.stored);
        EXPECT_EQ(list.RowOfDeviceName(stored), c.row);
        const std::optional<SerialPortEntry> found = list.FindByDeviceName(stored);
        // FindByDeviceName must agree with RowOfDeviceName: it finds an entry exactly when the row
        // is 0 or more.
        ASSERT_EQ(found.has_value(), c.row >= 0);
        if (found) {
            // Compared with that row's own entry, so "@/dev/hidraw5" must resolve to row 1 and not
            // to the first equal cable.
            EXPECT_EQ(found->OutputDriverName, list.SerialPort(c.row).OutputDriverName);
        }
    }
}

// A PortList with two fixed rows, /dev/ttyUSB0 and /dev/ttyUSB1, which also accepts unlisted
// /dev/pts/ devices; it goes ahead of the cable list in the combined list.
class SerialPorts : public PortList
{
public:
    int SerialPortCount() const override { return 2; }
    SerialPortEntry SerialPort(int index) const override
    {
        const QString device = QStringLiteral("/dev/ttyUSB%1").arg(index);
        return {device, device, device};
    }

protected:
    // Only names under /dev/pts/ yield an entry, built from the name as given. Anything else gives
    // nullopt, which is why /dev/ttyACM0 is not found below.
    std::optional<SerialPortEntry> UnlistedDevice(const QString &deviceName) const override
    {
        if (deviceName.startsWith(QLatin1String("/dev/pts/")))
            return SerialPortEntry{deviceName, deviceName, deviceName};
        return std::nullopt;
    }
};

TEST(CombinedPortList, ListsTheSerialPortsThenTheCablesAndFindsEither)
{
    FakeHidBackend backend;
    backend.plug(QStringLiteral("/dev/hidraw3"), 0x1a86, 0xe008);
    std::vector<std::unique_ptr<PortList>> parts;
    parts.push_back(std::make_unique<SerialPorts>());
    parts.push_back(std::make_unique<HidPortList>(backend));
    const CombinedPortList list(std::move(parts));

    // Two serial rows plus one cable row: the serial ports take rows 0 and 1, and the cable takes
    // row 2.
    ASSERT_EQ(list.SerialPortCount(), 3);
    EXPECT_EQ(list.SerialPort(1).OutputDriverName, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(list.SerialPort(2).OutputDriverName, QStringLiteral("hid:1a86:e008"));
    // Row 3 lies past the end and yields an entry with an empty driver name, not a failure.
    EXPECT_EQ(list.SerialPort(3).OutputDriverName, QString());
    // A name without the "/dev/" prefix still finds row 1.
    EXPECT_EQ(list.RowOfDeviceName(QStringLiteral("ttyUSB1")), 1);
    // /dev/hidraw9 is not plugged in, so the ids decide, and the cable's row is counted after the
    // serial rows.
    EXPECT_EQ(list.RowOfDeviceName(QStringLiteral("hid:1a86:e008@/dev/hidraw9")), 2);
    // No row has this name; SerialPorts::UnlistedDevice supplies the entry through the combined
    // list.
    const std::optional<SerialPortEntry> unlisted = list.FindByDeviceName(QStringLiteral("/dev/pts/4"));
    ASSERT_TRUE(unlisted.has_value());
    EXPECT_EQ(unlisted->OutputDriverName, QStringLiteral("/dev/pts/4"));
    EXPECT_FALSE(list.FindByDeviceName(QStringLiteral("/dev/ttyACM0")).has_value());
}

} // namespace
} // namespace metrolog
