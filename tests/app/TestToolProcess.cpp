// kv2907tool as a process: --version and --help without a display, the hand-over of a second
// start from the same folder, SIGTERM closing the window with its settings saved, and SIGTERM
// ending a request to a server that never answers.
#include "support/KeySrvProcess.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class ToolProcess : public ::testing::Test
{
protected:
    ToolProcess()
    {
        tool = dir.filePath(QStringLiteral("kv2907tool"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(KV_BIN_DIR "/kv2907tool"), tool));
        QDir().mkpath(RuntimeDir());
        QFile::setPermissions(RuntimeDir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Nothing of the tool looks beyond this machine: the key server is a closed local port.
        WriteSettings(ClosedPort());
    }
    ~ToolProcess() override
    {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QString RuntimeDir() const { return dir.filePath(QStringLiteral("run")); }

    // The tool's settings: its key server at keyServerPort (with keysTool's further lines), the
    // SvrComm server at a closed local port.
    void WriteSettings(quint16 keyServerPort, const QString& keysTool = {})
    {
        WriteBytes(dir.filePath(QStringLiteral("kv2907tool.ini")),
                   QStringLiteral("[KeysTool]\r\nURL1=http://127.0.0.1:%1\r\nListenPort=0\r\n%2"
                                  "[SvrComm]\r\nURL=127.0.0.1:%3\r\n")
                       .arg(QString::number(keyServerPort), keysTool, QString::number(ClosedPort()))
                       .toUtf8());
    }

    void StartTool(QProcess& p, const QStringList& args, bool display = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(tool, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The running instance listens once its socket is in the runtime folder.
    bool Listening()
    {
        return !QDir(RuntimeDir() + QStringLiteral("/kv2907"))
                    .entryList(QDir::System | QDir::Files)
                    .isEmpty();
    }

    QTemporaryDir dir;
    QString tool;
    QProcess first, second;
};

} // namespace

TEST_F(ToolProcess, VersionAndHelpWithoutADisplay)
{
    for (const char* arg : {"--version", "--help"}) {
        QProcess p;
        StartTool(p, {QString::fromLatin1(arg)}, false);
        ASSERT_TRUE(p.waitForFinished(10000)) << arg;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << arg;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const char* start =
            QLatin1String(arg) == QLatin1String("--help") ? "usage: kv2907tool" : "kv2907tool ";
        EXPECT_TRUE(out.startsWith(QString::fromLatin1(start))) << out.toStdString();
    }
}

// A second start from the same folder hands its arguments over and ends at once without a
// window of its own; SIGTERM then closes the running one as its close box does, so its settings
// reach the file.
TEST_F(ToolProcess, SecondStartHandsOverAndSigtermSavesTheSettings)
{
    StartTool(first, {});
    ASSERT_TRUE(WaitUntil([&] { return Listening() || first.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    StartTool(second, {QStringLiteral("--downloader"), QStringLiteral("a b")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    const QString ini = ReadText(dir.filePath(QStringLiteral("kv2907tool.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("[Form22]"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("FormWidth="))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("CB_cbTime=1"))) << ini.toStdString();
}

// Closing the program while the login at start waits for a server that never answers ends the
// request and the program; the request's own time-out is a minute.
TEST_F(ToolProcess, ClosingDuringARequestEndsIt)
{
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    WriteSettings(silent.serverPort(), QStringLiteral("Timeout=60000\r\n"));
    StartTool(first, {});
    ASSERT_TRUE(silent.waitForNewConnection(20000)); // the login is under way
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}
