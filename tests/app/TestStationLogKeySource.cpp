// The terminal window's provisioning leaves its line in the station record.
#include "app/ProvisionPeers.h"
#include "app/ProvisionerAccount.h"
#include "app/StationLogKeySource.h"
#include "keys/KeysToolCore.h"

namespace {

class StationLogKeySource : public ProvisionPeers
{
protected:
    StationLogKeySource()
    {
        LogInWithSavedAccount(keys);
        keys.SetProductionDataOK(true);
    }

    TKeysToolCore keys;
    TStationLog record;
    TStationLogKeySource source{keys, record,
                                [](const QString& hwid) { return hwid == kHwid1 ? kDevEui1 : QString(); }};
};

} // namespace

TEST_F(StationLogKeySource, AClaimedUnitPassesWithTheCountersAfterIt)
{
    ASSERT_TRUE(keys.Connected());
    QByteArray block;
    ASSERT_TRUE(source.GetNorvKeys_(kHwid1, block));
    EXPECT_EQ(block.size(), 16);
    const QList<QStringList> rows = Record();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), kColumns);
    EXPECT_EQ(QStringList({rows[0][kHwid], rows[0][kDevEui], rows[0][kFlags], rows[0][kNorv],
                           rows[0][kSigfox], rows[0][kOutcome], rows[0][kReason]}),
              QStringList({kHwid1, kDevEui1, "00010", "4", "1", "PASS", ""}));
}

// A claim the server refuses is a failed unit; an HWID record the keys tool makes no claim for
// is no unit at all.
TEST_F(StationLogKeySource, RefusedClaimFailsAndNoClaimLeavesNoLine)
{
    QByteArray block;
    keys.SetProductionDataOK(false);
    EXPECT_FALSE(source.GetNorvKeys_(kHwid1, block));
    EXPECT_TRUE(Record().isEmpty());

    keys.SetProductionDataOK(true);
    server.reset(); // the server goes away after the login
    EXPECT_FALSE(source.GetNorvKeys_(kHwid2, block));
    const QList<QStringList> rows = Record();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(kHwid), kHwid2);
    EXPECT_EQ(rows[0].value(kOutcome), "FAIL");
    EXPECT_TRUE(rows[0].value(kReason).contains("onnect")) << rows[0].join(',').toStdString();
    EXPECT_TRUE(rows[0].value(kNorv).isEmpty());
}
