/*
 * Checks that the download command rejects bad arguments with exit code 2 and its usage line, and
 * that a port that can't be opened gives exit code 1. In that case the command passes on the
 * system's reason. The usage cases run as a parameterized suite, one named test per case.
 */
#include "CliRunner.h"
#include "support/TempProgram.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TUsageCase
{
    // Becomes the generated test's name, so it must be a valid test-name identifier.
    const char* name;
    QStringList args;
};

class CmdDownloadUsage : public ::testing::TestWithParam<TUsageCase>
{
};

TEST_P(CmdDownloadUsage, BadArgumentsExitWithTwo)
{
    const CliRun run = RunCliOn(QStringList{"download"} + GetParam().args);
    EXPECT_EQ(run.code, 2);
    // The whole usage line is matched, so a change to the command's options must also change this
    // string.
    EXPECT_TRUE(run.err.contains("usage: kv2907 download PORT FILE --baud N [--reboot] [--reconnect] [--timeout S]"))
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CmdDownloadUsage,
    ::testing::Values(TUsageCase{"NoBaud", {"/dev/null", "fw.ehx"}},
                      TUsageCase{"NoFile", {"/dev/null", "--baud", "115200"}},
                      TUsageCase{"TooMany", {"/dev/null", "fw.ehx", "more", "--baud", "115200"}},
                      TUsageCase{"BadBaud", {"/dev/null", "fw.ehx", "--baud", "fast"}},
                      TUsageCase{"BadTimeout", {"/dev/null", "fw.ehx", "--baud", "115200", "--timeout", "0"}},
                      TUsageCase{"UnknownOption", {"/dev/null", "fw.ehx", "--baud", "115200", "--erase"}},
                      TUsageCase{"BadPortName", {"ttyS0", "fw.ehx", "--baud", "115200"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CmdDownload, PortThatCannotBeOpenedExitsWithOne)
{
    TempProgram program;
    QTemporaryDir dir;
    // A path inside an empty temporary folder surely does not exist.
    const QString path = dir.filePath("no-such-tty");
    const CliRun run = RunCliOn({"download", path, "fw.ehx", "--baud", "115200"});
    EXPECT_EQ(run.code, 1);
    // The port object's reason, not a guess.
    EXPECT_EQ(run.err,
              QStringLiteral("kv2907 download: Cannot open %1: No such file or directory.\n").arg(path));
}

} // namespace
