/*
 * Checks how TComport turns the ComportA settings and the port folder into its selection, its open
 * state and its change notices. Each test links pseudo-terminals as com<n>, builds the port
 * through the fixture, and then drives the button, port and rate handlers. It checks the stored
 * keys, the rate on the terminal, the port list with its tooltips, and the box shown when an open
 * fails. A separate holder process covers devices that another program has locked.
 */
#include "PortFolder.h"
#include "framework/MessageBoxHook.h"
#include "serial/PortList.h"
#include "serial/PortPaths.h"
#include "serial/TtyLine.h"
#include "serial/TtyPort.h"
#include "support/DeviceHolder.h"

namespace {

using ComportSettings = PortFolderTest;

} // namespace

// What the constructor makes of the stored "Port", "Baud" and "Open", with Com3 free.
TEST_F(ComportSettings, RestoresTheLastChoice)
{
    // One row per start-up: the stored keys (nullptr leaves a key unwritten) and the selection and
    // open state expected from them.
    struct Case
    {
        const char* port; // nullptr: not stored
        const char* baud;
        const char* open;
        const char* selectedPort;
        const char* selectedBaud;
        bool opened;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "<none>", "9600", false},
        {"Com3", "1200", "0", "Com3", "1200", false},
        {"Com3", "115200", "1", "Com3", "115200", true},
        {"com3", "1000000", "1", "Com3", "1000000", true},
        {"Com4", "9600", "1", "<none>", "9600", false}, // no longer there
        {"garbage", "fast", "1", "<none>", "9600", false},
        {"Com3", "230400", "1", "Com3", "9600", true}, // not in the list
        {"Com", "", "1", "<none>", "9600", false},
    };
    TPty& com3 = AddPort(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port ? c.port : "-") + "/" + (c.baud ? c.baud : "-"));
        // Starts each case with an empty section so that keys from the last row do not carry over.
        AppIni().EraseSection(QStringLiteral("ComportA"));
        if (c.port)
            Store(QStringLiteral("Port"), QString::fromLatin1(c.port));
        if (c.baud)
            Store(QStringLiteral("Baud"), QString::fromLatin1(c.baud));
        if (c.open)
            Store(QStringLiteral("Open"), QString::fromLatin1(c.open));
        // The previous row's port is gone, so only notices from the new port will be gathered.
        notices.clear();

        auto port = MakePort();
        EXPECT_EQ(Selected(*port), QString::fromLatin1(c.selectedPort));
        EXPECT_EQ(SelectedBaud(*port), QString::fromLatin1(c.selectedBaud));
        EXPECT_EQ(port->ComPortIsOpen(), c.opened);
        EXPECT_EQ(port->ConnectDown(), c.opened);
        const int rate = QString::fromLatin1(c.selectedBaud).toInt();
        if (c.opened) {
            // Start reports closed first, then the opened port and its rate.
            EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}, {3, rate}}));
            EXPECT_EQ(port->GetCurrentComport(), 3);
            EXPECT_EQ(GetTtyRate(com3.Slave()), rate);
        } else {
            EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}}));
        }
        // The default is the opposite of the expected value, so an "Open" key that was never
        // written fails the check.
        EXPECT_EQ(AppIni().ReadBool(QStringLiteral("ComportA"), QStringLiteral("Open"), !c.opened), c.opened);
    }
}

// An owner without controls (the companion's capture) opens nothing and writes no settings.
TEST_F(ComportSettings, NoControlsTouchNoSettings)
{
    AddPort(1);
    // With empty controls and the default opener, Start neither opens a port nor writes any
    // setting.
    TComport port('A', TComportControls{});
    Record(port);
    port.Start();
    EXPECT_FALSE(port.ComPortIsOpen());
    EXPECT_EQ(port.Baudrate(), 9600);
    EXPECT_FALSE(AppIni().SectionExists(QStringLiteral("ComportA")));
}

TEST_F(ComportSettings, ListShowsFreePortsOnly)
{
    AddPort(2);
    AddPort(3);
    TPty& held = AddPort(5);
    // com7 is a dangling link and com8 a plain file; neither is a terminal that can be opened.
    QFile::link(QStringLiteral("/nonexistent/tty"), PortDir() + QStringLiteral("/com7"));
    QFile plain(PortDir() + QStringLiteral("/com8"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // not a terminal
    plain.close();
    TDeviceHolder holder(held.Path());
    ASSERT_TRUE(holder.Held());

    auto port = MakePort();
    EXPECT_EQ(port->PortItems(), QStringList({"<none>", "Com2", "Com3"}));
    // Probe results: 0 for free Com2, 1 for Com5 held elsewhere, 2 for both the dangling com7 and
    // the unlinked com9, and 3 for the plain file.
    EXPECT_EQ(port->ProbePort(2), 0);
    EXPECT_EQ(port->ProbePort(5), 1);
    EXPECT_EQ(port->ProbePort(7), 2);
    EXPECT_EQ(port->ProbePort(8), 3);
    EXPECT_EQ(port->ProbePort(9), 2);

    // The port this object holds is not listed either; it stays open.
    port->PortChange(2);
    port->ConnectClick(true);
    ASSERT_TRUE(port->ComPortIsOpen());
    port->PortDropDown();
    EXPECT_EQ(port->PortItems(), QStringList({"<none>", "Com2"}));
    EXPECT_EQ(Selected(*port), QStringLiteral("<none>"));
    EXPECT_TRUE(port->ComPortIsOpen());
    EXPECT_EQ(port->GetCurrentComport(), 3);
}

TEST_F(ComportSettings, DefaultMappingOfPortNumbers)
{
    // 1–32 map to ttyS0–31, 33–64 to ttyUSB0–31 and 65–96 to ttyACM0–31; 0 and 97 map to nothing.
    // With a folder, 12 maps to com12, while 3256 gets no path.
    const std::pair<int, const char*> cases[] = {
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {0, ""},
    };
    for (const auto& [n, path] : cases)
        EXPECT_EQ(ComPortPath(n, QString()), QString::fromLatin1(path)) << n;
    EXPECT_EQ(ComPortPath(12, QStringLiteral("/x/ports")), QStringLiteral("/x/ports/com12"));
    EXPECT_EQ(ComPortPath(3256, QStringLiteral("/x/ports")), QString());
}

TEST_F(ComportSettings, PickingAnotherPortWhileConnected)
{
    TPty& com2 = AddPort(2);
    AddPort(3);
    Store(QStringLiteral("Port"), QStringLiteral("Com2"));
    Store(QStringLiteral("Open"), QStringLiteral("1"));
    auto port = MakePort();
    ASSERT_EQ(port->GetCurrentComport(), 2);
    notices.clear();

    port->PortChange(port->PortItems().indexOf(QStringLiteral("Com3")));
    // No Baud is stored, so Com3 opens at 9600 after the old port closes.
    EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}, {3, 9600}}));
    EXPECT_EQ(port->GetCurrentComport(), 3);
    EXPECT_EQ(Stored(QStringLiteral("Port")), QStringLiteral("Com3"));
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("1"));
    // Probe finding com2 free shows that its lock was released.
    EXPECT_EQ(TTtyPort::Probe(com2.Path()), TTtyPort::kFree); // the old port was let go
}

TEST_F(ComportSettings, ReleasingTheButtonCloses)
{
    AddPort(3);
    Store(QStringLiteral("Port"), QStringLiteral("Com3"));
    Store(QStringLiteral("Open"), QStringLiteral("1"));
    auto port = MakePort();
    ASSERT_TRUE(port->ComPortIsOpen());
    notices.clear();

    port->ConnectClick(false);
    EXPECT_FALSE(port->ComPortIsOpen());
    EXPECT_FALSE(port->ConnectDown());
    EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}}));
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("0"));
}

TEST_F(ComportSettings, PickingARateStoresItAndReopens)
{
    TPty& com3 = AddPort(3);
    Store(QStringLiteral("Port"), QStringLiteral("Com3"));
    Store(QStringLiteral("Open"), QStringLiteral("1"));
    auto port = MakePort();
    int controlNotices = 0;
    // Counts the button-state notices; the two reopens below must send at least two between them.
    QObject::connect(port.get(), &TComport::connectDownChanged, [&] { ++controlNotices; });
    for (const QString& rate : {QStringLiteral("500000"), QStringLiteral("1000000")}) {
        notices.clear();
        port->BaudChange(TComport::BaudRates().indexOf(rate));
        EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}, {3, rate.toInt()}}));
        EXPECT_EQ(GetTtyRate(com3.Slave()), rate.toInt());
        EXPECT_EQ(Stored(QStringLiteral("Baud")), rate);
    }
    EXPECT_GE(controlNotices, 2);
}

// The user is told why, in a box: the device path and who holds it.
TEST_F(ComportSettings, AFailedOpenLeavesTheButtonUp)
{
    TPty& com3 = AddPort(3);
    auto port = MakePort();
    port->PortChange(1);
    TDeviceHolder holder(com3.Path()); // taken by another program after the list was built
    ASSERT_TRUE(holder.Held());
    notices.clear();
    QStringList boxes;
    // The hook collects the box text instead of showing a box.
    SetMessageBoxHook([&](const QString&, const QString& text) { boxes << text; });

    port->ConnectClick(true);
    // The hook is cleared before the checks so that it no longer refers to the local list.
    SetMessageBoxHook({});
    EXPECT_FALSE(port->ComPortIsOpen());
    EXPECT_FALSE(port->ConnectDown());
    EXPECT_EQ(notices, (std::vector<Notice>{{0, 0}}));
    EXPECT_EQ(Stored(QStringLiteral("Open")), QStringLiteral("0"));
    ASSERT_EQ(boxes.size(), 1);
    // The box names the folder's link, then the pty path it resolves to, then the holder.
    EXPECT_TRUE(boxes[0].startsWith(
        QStringLiteral("Cannot open %1/com3 (%2): in use by ").arg(PortDir(), com3.Path())))
        << boxes[0].toStdString();
    EXPECT_EQ(port->OpenError(), boxes[0]);
}

// Each entry of the port list comes with what the system says of its device, for its tooltip.
TEST_F(ComportSettings, EveryPortEntryHasItsDeviceForATooltip)
{
    TPty& com2 = AddPort(2);
    TPty& com7 = AddPort(7);
    auto port = MakePort();
    EXPECT_EQ(port->PortItems(),
              QStringList({QStringLiteral("<none>"), QStringLiteral("Com2"), QStringLiteral("Com7")}));
    EXPECT_EQ(port->PortToolTips(), QStringList({QString(), com2.Path(), com7.Path()}));
}
