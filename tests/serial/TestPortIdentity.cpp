/*
 * Builds a fake system of tty nodes, USB descriptors, a by-id link and a port folder of com<n>
 * links, then reads each link back through ReadPortIdentity with the folder and the fake roots.
 * The tests check the identity's Describe text and fields, the SameDevice rule for hand-made
 * identities, and that ListFreePorts offers only com<n> entries, each with its identity. Paths in
 * expectations come from the fixture's own AddNode and Path results, so they follow wherever
 * TFakeSystem puts its tree.
 */
#include "FakeSystem.h"
#include "serial/PortIdentity.h"
#include "serial/PortList.h"
#include "support/Pty.h"

#include <gtest/gtest.h>

namespace {

class PortIdentity : public ::testing::Test
{
protected:
    PortIdentity()
    {
        ftdi = sys.AddNode(QStringLiteral("ttyUSB0"));
        acm = sys.AddNode(QStringLiteral("ttyACM0"));
        uart = sys.AddNode(QStringLiteral("ttyS0"));
        // The descriptor fields are vendor id, product id, maker, product and serial, as the
        // expected text shows: "FTDI FT232R USB UART (0403:6001), serial A10KZP1B".
        sys.AddUsbTty(QStringLiteral("ttyUSB0"), {"0403", "6001", "FTDI", "FT232R USB UART", "A10KZP1B"});
        sys.AddUsbTty(QStringLiteral("ttyACM0"), {"2fe3", "0100", "Maker\x1b[31m", "KV radio", ""});
        sys.Link(QStringLiteral("../../ttyUSB0"),
                 sys.Path(QStringLiteral("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP1B-if00-port0")));
        // A port folder of com<n> links, one of them through a by-id style link of the folder.
        sys.Link(ftdi, sys.PortDir() + QStringLiteral("/com33"));
        // com65 reaches the radio through bench-radio-7, a non-com link of the folder; that name
        // is what Describe reports after "by-id".
        sys.Link(acm, sys.PortDir() + QStringLiteral("/bench-radio-7"));
        sys.Link(sys.PortDir() + QStringLiteral("/bench-radio-7"), sys.PortDir() + QStringLiteral("/com65"));
        sys.Link(uart, sys.PortDir() + QStringLiteral("/com1"));
        // A two-port adapter: one serial number, a tty per interface (and, for drivers that number
        // them, per port of an interface).
        const QString dual =
            sys.AddUsbTty(QStringLiteral("ttyUSB1"), {"0403", "6010", "FTDI", "Dual RS232", "FT2X"});
        // The interface numbers given here come out as "interface 01" for ttyUSB2 and "interface
        // 01.1" for ttyUSB3. ttyUSB1 shows no interface in its expected text.
        sys.AddUsbPort(dual, QStringLiteral("ttyUSB2"), 1);
        sys.AddUsbPort(dual, QStringLiteral("ttyUSB3"), 1, 1);
        // Links com34, com35 and com36 to ttyUSB1, ttyUSB2 and ttyUSB3 (33 + n).
        for (int n : {1, 2, 3})
            sys.Link(sys.AddNode(QStringLiteral("ttyUSB%1").arg(n)),
                     sys.PortDir() + QStringLiteral("/com%1").arg(33 + n));
    }

    TPortIdentity Read(const QString& com) const
    {
        // Takes a bare entry name such as "com33" and turns it into the full link path inside the
        // fake port folder.
        return ReadPortIdentity(sys.PortDir() + QLatin1Char('/') + com, sys.PortDir(), sys.Roots());
    }

    TFakeSystem sys;
    QString ftdi, acm, uart;
};

} // namespace

TEST_F(PortIdentity, SaysWhatTheSystemKnowsOfEachDevice)
{
    struct Case
    {
        const char* com;
        QString describe;
    };
    // com9 has no link, so its text is "no device". com1 is a plain UART with no USB data, so its
    // text is only the device path.
    const Case cases[] = {
        {"com33", QStringLiteral("FTDI FT232R USB UART (0403:6001), serial A10KZP1B, %1, by-id "
                                 "usb-FTDI_FT232R_USB_UART_A10KZP1B-if00-port0")
                      .arg(ftdi)},
        // Descriptor text with control characters is shown harmless; no serial number.
        {"com65", QStringLiteral("Maker|[31m KV radio (2fe3:0100), %1, by-id bench-radio-7").arg(acm)},
        {"com1", uart},
        {"com9", QStringLiteral("no device")},
        {"com34", QStringLiteral("FTDI Dual RS232 (0403:6010), serial FT2X, %1")
                      .arg(sys.Path(QStringLiteral("dev/ttyUSB1")))},
        {"com35", QStringLiteral("FTDI Dual RS232 (0403:6010), serial FT2X, interface 01, %1")
                      .arg(sys.Path(QStringLiteral("dev/ttyUSB2")))},
        {"com36", QStringLiteral("FTDI Dual RS232 (0403:6010), serial FT2X, interface 01.1, %1")
                      .arg(sys.Path(QStringLiteral("dev/ttyUSB3")))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(QLatin1String(c.com)).Describe(), c.describe) << c.com;

    const TPortIdentity id = Read(QStringLiteral("com33"));
    EXPECT_EQ(id.Serial, QStringLiteral("A10KZP1B"));
    EXPECT_EQ(id.DevicePath, ftdi);
    EXPECT_TRUE(id.IsUsb());
    EXPECT_FALSE(Read(QStringLiteral("com1")).IsUsb());
    // The ports of one adapter share its serial number but are not the same device.
    EXPECT_TRUE(Read(QStringLiteral("com35")).SameDevice(Read(QStringLiteral("com35"))));
    EXPECT_FALSE(Read(QStringLiteral("com34")).SameDevice(Read(QStringLiteral("com35"))));
    EXPECT_FALSE(Read(QStringLiteral("com35")).SameDevice(Read(QStringLiteral("com36"))));
}

TEST_F(PortIdentity, SameDeviceByUsbSerialNumberElseByPath)
{
    // Builds a USB-like identity. Vendor defaults to 0403 and interface to 00, so each case
    // changes just the field it tests.
    auto id = [](const char* port, const char* serial, const char* vendor = "0403",
                 const char* iface = "00") {
        TPortIdentity i;
        i.Interface = QLatin1String(iface);
        i.PortPath = QLatin1String(port);
        i.DevicePath = QStringLiteral("/dev/x");
        i.VendorId = QLatin1String(vendor);
        i.ProductId = QStringLiteral("6001");
        i.Serial = QLatin1String(serial);
        return i;
    };
    TPortIdentity plain;
    plain.PortPath = QStringLiteral("/p/com1");
    plain.DevicePath = QStringLiteral("/dev/pts/3");
    // gone has the same port path as plain but no device path, and it must not count as the same
    // device.
    TPortIdentity gone = plain;
    gone.DevicePath.clear();
    struct Case
    {
        TPortIdentity a, b;
        bool same;
    };
    const Case cases[] = {
        {id("/dev/ttyUSB0", "A1"), id("/dev/ttyUSB1", "A1"), true},  // re-enumerated elsewhere
        {id("/dev/ttyUSB0", "A1"), id("/dev/ttyUSB0", "B2"), false}, // another unit in its place
        {id("/dev/ttyUSB0", "A1"), id("/dev/ttyUSB0", "A1", "10c4"), false},
        {id("/dev/ttyUSB0", "A1"), id("/dev/ttyUSB1", "A1", "0403", "01"), false}, // the adapter's next port
        {id("/dev/ttyUSB0", ""), id("/dev/ttyUSB0", ""), true},                    // no serial: the place
        {id("/dev/ttyUSB0", ""), id("/dev/ttyUSB1", ""), false},
        {id("/dev/ttyUSB0", ""), id("/dev/ttyUSB0", "", "1a86"), false}, // another kind of adapter
        {plain, plain, true},
        {plain, gone, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.SameDevice(c.b), c.same)
            << c.a.Describe().toStdString() << " / " << c.b.Describe().toStdString();
}

// The port list offers the folder's com<n> entries only, each with its identity; by-id links
// beside them are names, not ports.
TEST(PortList, OffersComEntriesOfAFolderThatAlsoHoldsByIdLinks)
{
    TFakeSystem sys;
    TPty a, b;
    sys.Link(a.Path(), sys.PortDir() + QStringLiteral("/com2"));
    sys.Link(a.Path(), sys.PortDir() + QStringLiteral("/usb-Maker_KV2907-if00"));
    sys.Link(b.Path(), sys.PortDir() + QStringLiteral("/unit-b"));
    sys.Link(b.Path(), sys.PortDir() + QStringLiteral("/com10"));
    // Entries come back in number order: 2 before 10, although "com10" sorts before "com2" as
    // text. The by-id and unit-b links only give names and add no entries.
    const std::vector<TPortEntry> ports = ListFreePorts(sys.PortDir(), sys.Roots());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].Number, 2);
    EXPECT_EQ(ports[0].Identity.ById, QStringLiteral("usb-Maker_KV2907-if00"));
    EXPECT_EQ(ports[0].Identity.DevicePath, a.Path());
    EXPECT_EQ(ports[1].Number, 10);
    EXPECT_EQ(ports[1].Identity.ById, QStringLiteral("unit-b"));
}
