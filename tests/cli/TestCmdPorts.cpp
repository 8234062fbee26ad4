/*
 * Tests the ports command against a folder of symbolic links to pseudo-terminals that the fixture
 * builds in the temporary program folder. The listing shows each link whose device is free, with
 * its name, link path and device path separated by tabs. The first test holds one device open, so
 * that device is left out. The second test leaves it free and expects an extra Com4 line.
 * Arguments the command does not know end it with exit code 2 and its usage line.
 */
#include "CliRunner.h"
#include "framework/AppIni.h"
#include "support/DeviceHolder.h"
#include "support/Pty.h"
#include "support/TempProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class CmdPorts : public ::testing::Test
{
protected:
    CmdPorts()
    {
        QDir().mkpath(portDir);
        EXPECT_TRUE(QFile::link(com2.Path(), portDir + QStringLiteral("/com2")));
        EXPECT_TRUE(QFile::link(com5.Path(), portDir + QStringLiteral("/com5")));
        EXPECT_TRUE(QFile::link(held.Path(), portDir + QStringLiteral("/com4")));
    }

    // Each port with its path and the device behind it (a pseudo-terminal has no more to tell).
    QString Expected() const
    {
        return QStringLiteral("<none>\nCom2\t%1/com2\t%2\nCom5\t%1/com5\t%3\n")
            .arg(portDir, com2.Path(), com5.Path());
    }

    TempProgram program;
    // Declared after program so that program is already built when this path is taken from it; the
    // links com2, com4 and com5 go in this folder.
    QString portDir = program.Path(QStringLiteral("ports"));
    TPty com2, com5, held;
};

} // namespace

TEST_F(CmdPorts, ListsTheFreePortsOfTheFolder)
{
    // Keeps com4's device busy for this test only, so the listing leaves it out.
    TDeviceHolder holder(held.Path());
    ASSERT_TRUE(holder.Held());
    const CliRun run = RunCliOn({QStringLiteral("ports"), QStringLiteral("--port-dir"), portDir});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, Expected());
}

// The companion as a user runs it, with the port folder from the settings it is pointed at.
TEST_F(CmdPorts, TakesThePortFolderFromTheSettings)
{
    const QString ini = program.Path(QStringLiteral("other.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Comport]\nPortDir=%1\n").arg(portDir).toUtf8());
    file.close();

    QProcess p;
    p.start(QStringLiteral(KV_BIN_DIR "/kv2907"),
            {QStringLiteral("ports"), QStringLiteral("--settings"), ini});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Nothing holds com4 here, so its line is put in before Com5's line.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              Expected().replace(QStringLiteral("Com5\t"),
                                 QStringLiteral("Com4\t%1/com4\t%2\nCom5\t").arg(portDir, held.Path())));
}

TEST_F(CmdPorts, UnknownArgumentIsAUsageError)
{
    const CliRun run = RunCliOn({QStringLiteral("ports"), QStringLiteral("--fast")});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kv2907 ports")));
}
