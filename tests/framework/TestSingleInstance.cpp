#include "PrivateRuntimeDir.h"
#include "framework/InstanceMessage.h"
#include "framework/InstanceName.h"
#include "framework/KvError.h"
#include "framework/SingleInstance.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kHelper = QStringLiteral(KV_BIN_DIR "/kv_test_instancehelper");

// One start of the helper as the program file program.
std::unique_ptr<QProcess> Start(const QString& program, const QStringList& args, int batches = 1)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(kHelper, QStringList{"--program", program, "--batches", QString::number(batches)} + args);
    return process;
}

// Waits for the first line of a started helper: "listening" or "handed".
QString FirstLine(QProcess& process)
{
    if (!WaitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 10000))
        return QString();
    return QString::fromUtf8(process.readLine()).trimmed();
}

// A second start with args, which is to hand them over and end with 0; its output.
QString HandOver(const QString& program, const QStringList& args)
{
    auto second = Start(program, args);
    EXPECT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    return QString::fromUtf8(second->readAllStandardOutput()).trimmed();
}

// A private runtime folder and a program folder; the first start there, listening.
struct InstanceFolder
{
    PrivateRuntimeDir runtime;
    QTemporaryDir folder;
    QString program = folder.filePath("kv2907tool");

    std::unique_ptr<QProcess> StartListening(int batches = 1) const
    {
        auto process = Start(program, {}, batches);
        EXPECT_EQ(FirstLine(*process), "listening");
        return process;
    }
};

QStringList TextsUntilEnd(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(10000));
    QStringList texts;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("text:"))
            texts << QString::fromUtf8(line.mid(5));
    }
    return texts;
}

} // namespace

TEST(InstanceName, IsTheCleanedPathWithoutExtensionShortenedAtTheFront)
{
    EXPECT_EQ(InstanceNameOf("C:/Tools/My Tool.exe"), "CTOOLSMYTOOL");
    EXPECT_EQ(InstanceNameOf("/opt/kv/kv2907tool"), "OPTKVKV2907TOOL");
    const QString longPath = "/" + QString(80, 'a') + "/tool";
    EXPECT_EQ(InstanceNameOf(longPath).size(), 63);
    EXPECT_TRUE(InstanceNameOf(longPath).endsWith("TOOL"));
}

TEST(InstanceMessage, FramesTextsAndRefusesAbsurdLengths)
{
    TInstanceTextReader reader;
    const QByteArray bytes = EncodeInstanceBatch({"a b", QString::fromUtf8("Grüße"), ""});
    QStringList texts;
    for (char byte : bytes) { // arrives one byte at a time
        reader.Append(QByteArray(1, byte));
        QString text;
        while (reader.Next(text))
            texts << text;
    }
    EXPECT_EQ(texts, QStringList({"1", "a b", QString::fromUtf8("Grüße"), "", "2"}));

    TInstanceTextReader hostile;
    hostile.Append(QByteArray::fromHex("7fffffff") + "x");
    QString text;
    EXPECT_THROW(hostile.Next(text), KvError);
}

TEST(SingleInstance, SecondStartHandsItsArgumentsOverInOrderAndEnds)
{
    const InstanceFolder at;
    auto first = at.StartListening();
    EXPECT_EQ(HandOver(at.program, {"b", "a", "a b", "1", "Grüße"}), "handed");

    // "1" inside the batch reads as a batch start, exactly as the Windows program had it.
    EXPECT_EQ(TextsUntilEnd(*first), QStringList({"1", "b", "a", "a b", "1", "Grüße", "2"}));
}

TEST(SingleInstance, AStartFromAnotherFolderRunsSideBySide)
{
    const InstanceFolder at;
    auto first = at.StartListening();
    QTemporaryDir otherFolder;
    auto other = Start(otherFolder.filePath("kv2907tool"), {"x"});
    EXPECT_EQ(FirstLine(*other), "listening");
    first->kill();
    other->kill();
    first->waitForFinished(5000);
    other->waitForFinished(5000);
}

TEST(SingleInstance, ASocketLeftByACrashedCopyDoesNotStopTheNextStart)
{
    const InstanceFolder at;
    const QString& program = at.program;
    auto crashed = at.StartListening();
    crashed->kill(); // SIGKILL: the socket file stays
    ASSERT_TRUE(crashed->waitForFinished(5000));
    const QString socketPath = at.runtime.Path() + "/kv2907/" + InstanceNameOf(program) + ".sock";
    ASSERT_TRUE(QFile::exists(socketPath));

    auto next = at.StartListening();
    EXPECT_EQ(HandOver(program, {"z"}), "handed");
    EXPECT_EQ(TextsUntilEnd(*next), QStringList({"1", "z", "2"}));
}

TEST(SingleInstance, ARuntimeFolderSomeoneElseCanEnterIsRefused)
{
    PrivateRuntimeDir runtime;
    ASSERT_TRUE(QDir().mkpath(runtime.LockDir()));
    QFile::setPermissions(runtime.LockDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther);
    TSingleInstance instance(QStringLiteral("TESTREFUSED"));
    EXPECT_THROW(instance.CheckSingleInstance({}), KvError);
    EXPECT_FALSE(instance.IsListening());
}
