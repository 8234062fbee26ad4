/*
 * Tests the client key record: where it is stored, its 32-byte layout of 16 key bytes followed by
 * 16 identifier bytes, that a record of any other size is replaced, and that a failed write raises
 * KvError. The singleton is forgotten before and after each test, so loaded keys don't leak
 * between tests.
 */
#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"
#include "keys/ClientKeys.h"
#include "support/MockClock.h"
#include "support/TempProgram.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

class ClientKeys : public ::testing::Test
{
protected:
    void SetUp() override { TClientKeys::Instance().Forget(); }
    void TearDown() override { TClientKeys::Instance().Forget(); }

    static QByteArray Record()
    {
        QFile f(TClientKeys::RecordPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteRecord(const QByteArray& bytes)
    {
        QFile f(TClientKeys::RecordPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TempProgram program;
    MockClock clock;
};

} // namespace

TEST_F(ClientKeys, RecordBesideTheSettingsFileOrElseTheProgram)
{
    // Until a settings file exists, the record path is built from the program path. Once a value
    // is written to the settings file, it is built from the settings path.
    EXPECT_EQ(TClientKeys::RecordPath(), ProgramPath() + QStringLiteral(":keys.bin"));
    TKVIniFile(SettingsPath()).WriteString(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
    EXPECT_EQ(TClientKeys::RecordPath(), SettingsPath() + QStringLiteral(":keys.bin"));
}

TEST_F(ClientKeys, NewRecordIsOwnerOnlyAndCarriesTheVolumeSerial)
{
    TClientKeys& keys = TClientKeys::Instance();
    keys.Load(false, 0x1A2B3C4D);
    ASSERT_TRUE(keys.Loaded());
    const QByteArray record = Record();
    ASSERT_EQ(record.size(), 32);
    EXPECT_EQ(record.left(16), keys.Key());
    EXPECT_EQ(record.mid(16), keys.Id());
    // Identifier bytes 4 to 7 hold the volume serial in little-endian order.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(keys.Id().constData() + 4), 0x1A2B3C4Du);
    // Only owner read and write may be set; any other permission bit survives the mask and fails
    // the check.
    EXPECT_EQ(QFile::permissions(TClientKeys::RecordPath()) &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                    QFileDevice::WriteUser),
              QFileDevice::Permissions());

    // Loaded again on another machine: the identifier sent has that machine's serial; the record
    // keeps the one it was made with.
    keys.Forget();
    // Without renewing, the stored key is kept and only the identifier carries the new serial, so
    // the record file stays unchanged.
    keys.Load(false, 0xCAFEBABE);
    EXPECT_EQ(keys.Key(), record.left(16));
    EXPECT_EQ(qFromLittleEndian<uint32_t>(keys.Id().constData() + 4), 0xCAFEBABEu);
    EXPECT_EQ(keys.Id().left(4), record.mid(16, 4));
    EXPECT_EQ(Record(), record);

    // Renewing makes another pair.
    keys.Load(true, 0xCAFEBABE);
    EXPECT_NE(keys.Key(), record.left(16));
    EXPECT_EQ(Record(), keys.Key() + keys.Id());
}

TEST_F(ClientKeys, RecordOfAnotherSizeCountsAsAbsent)
{
    // A record one byte short, one byte long or empty counts as absent. A fresh key is made
    // instead of using the 0x77 bytes.
    for (qsizetype size : {31, 33, 0}) {
        TClientKeys::Instance().Forget();
        const QByteArray old(size, '\x77');
        WriteRecord(old);
        TClientKeys::Instance().Load(false, 1);
        const QByteArray record = Record();
        ASSERT_EQ(record.size(), 32) << size;
        EXPECT_NE(record.left(16), QByteArray(16, '\x77'));
    }
}

TEST_F(ClientKeys, WriteFailureRaises)
{
    // The record's folder doesn't exist, so writing the record fails.
    SetProgramPath(program.Path(QStringLiteral("missing/folder/tool")));
    EXPECT_THROW(TClientKeys::Instance().Load(false, 1), KvError);
}
