// The port controls bound to a port object: each entry of the port list carries what the system
// says of its device as its tooltip, and the entries keep their "Com<n>" texts.
#include "app/ComportBinding.h"
#include "app/PortComboBox.h"
#include "framework/AppIni.h"
#include "serial/uKVUartX.h"
#include "support/Pty.h"
#include "support/TempProgram.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QComboBox& box, int role)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemData(i, role).toString();
    return texts;
}

} // namespace

TEST(ComportBinding, EveryPortEntryShowsItsDeviceAsTooltip)
{
    TempProgram program;
    const QString portDir = program.Path(QStringLiteral("ports"));
    QDir().mkpath(portDir);
    AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), portDir);
    TPty a, b, c;
    ASSERT_TRUE(QFile::link(a.Path(), portDir + QStringLiteral("/com2")));
    ASSERT_TRUE(QFile::link(a.Path(), portDir + QStringLiteral("/usb-Maker_KV2907_K1-if00"))); // a by-id name
    ASSERT_TRUE(QFile::link(b.Path(), portDir + QStringLiteral("/com5")));

    QPushButton connect;
    TPortComboBox ports;
    QComboBox bauds;
    TComportBinding binding(&connect, &ports, &bauds);
    TComport port('A', TComportControls{true, true, true});
    binding.Bind(&port);
    port.Start();

    EXPECT_EQ(Texts(ports, Qt::DisplayRole),
              QStringList({QStringLiteral("<none>"), QStringLiteral("Com2"), QStringLiteral("Com5")}));
    EXPECT_EQ(Texts(ports, Qt::ToolTipRole),
              QStringList(
                  {QString(), QStringLiteral("%1, by-id usb-Maker_KV2907_K1-if00").arg(a.Path()), b.Path()}));

    // The list is rebuilt as it drops down, tooltips with it.
    ASSERT_TRUE(QFile::link(c.Path(), portDir + QStringLiteral("/com7")));
    ports.showPopup();
    ports.hidePopup();
    EXPECT_EQ(Texts(ports, Qt::ToolTipRole),
              QStringList({QString(), port.PortToolTips()[1], b.Path(), c.Path()}));
    EXPECT_EQ(ports.itemText(3), QStringLiteral("Com7"));
}
