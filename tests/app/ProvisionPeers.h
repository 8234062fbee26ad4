#pragma once

#include "app/StationLog.h"
#include "framework/AppIni.h"
#include "framework/Credentials.h"
#include "framework/GetGlobalIP.h"
#include "keys/ClientKeys.h"
#include "support/KeySrvProcess.h"
#include "support/SimProcess.h"
#include "support/TempProgram.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

// What a production run talks to in the tests: kv2907keysrv with one account (saved as the keys
// tool window's), simulated units behind Com1 of a port folder, and the server's journal and the
// station record to look at afterwards.
class ProvisionPeers : public ::testing::Test
{
protected:
    static inline const QString kHwid1 = QStringLiteral("2907000000000001");
    static inline const QString kHwid2 = QStringLiteral("2907000000000002");
    // The pool's first two values.
    static inline const QString kDevEui1 = QStringLiteral("0059AC000014FFFF");
    static inline const QString kDevEui2 = QStringLiteral("0059AC0000150000");

    // Fields of a station record line, in the header's order.
    enum Col
    {
        kUtc,
        kStation,
        kOperator,
        kHwid,
        kDevEui,
        kFirmware,
        kSha256,
        kFlags,
        kNorv,
        kOtaa,
        kSigfox,
        kAbp,
        kOutcome,
        kReason,
        kColumns
    };

    ProvisionPeers()
    {
        SetGlobalIPStop(); // no public-IP lookups from the identity record
        TClientKeys::Instance().Forget();
        WriteBytes(program.Path(QStringLiteral("keysrv.conf")),
                   "[account]\ncompany = Norv\nuser = tester\npassword = 290714\n"
                   "norv = 100 3\notaa = 10 0\nsigfox = 5 1\nabp = 2 0\n"
                   "[companies]\nNorv\n[server]\nkeylength = 11\n");
        server = std::make_unique<TKeySrvProcess>(QStringList{QStringLiteral("--config"),
                                                              program.Path(QStringLiteral("keysrv.conf")),
                                                              QStringLiteral("--journal"), Journal()});
        QDir().mkpath(PortDir());
        AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), PortDir());
        AppIni().WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edCompany"),
                             QStringLiteral("Norv"));
        AppIni().WriteString(QStringLiteral("frmKeysTool"), QStringLiteral("ED_edUser"),
                             QStringLiteral("tester"));
        AppIni().WriteString(QStringLiteral("SvrComm"), QStringLiteral("URL"), server->Address());
        SetServer(server->Url(), QStringLiteral("290714"));
    }
    ~ProvisionPeers() override { TClientKeys::Instance().Forget(); }

    void SetServer(const QString& url, const QString& password)
    {
        AppIni().WriteString(QStringLiteral("KeysTool"), QStringLiteral("URL1"), url);
        TCredentials().Write(Secrets::KeysToolPwd, password);
    }

    QString PortDir() const { return program.Path(QStringLiteral("ports")); }
    QString Journal() const { return program.Path(QStringLiteral("journal.txt")); }

    // A simulated unit behind Com1 of the port folder; it powers up when the port opens.
    bool StartUnit(TSimProcess& sim, const QString& hwid, const QStringList& more = {}) const
    {
        return sim.Start(QStringList{"--rate", "0", "--baud", "115200", "--hwid", hwid, "--link",
                                     PortDir() + QStringLiteral("/com1")} +
                         more);
    }

    // The claims in the server's journal: "hwid flags key" per claim.
    QStringList Claims() const
    {
        QStringList claims;
        for (const QMap<QString, QString>& f : JournalLines(Journal()))
            claims << QStringLiteral("%1 %2 %3")
                          .arg(f.value("hwid"), f.value("flags"), f.value("key").toUpper());
        return claims;
    }

    // The station record's lines after its header, each split into its fields; none when the
    // header is missing.
    static QList<QStringList> Record(const QString& fileName = TStationLog::DefaultFileName())
    {
        const QStringList text = ReadText(fileName).split('\n', Qt::SkipEmptyParts);
        QList<QStringList> records;
        if (text.value(0) != TStationLog::Header())
            return records;
        for (const QString& line : text.mid(1))
            records << line.split(',');
        return records;
    }

    TempProgram program;
    std::unique_ptr<TKeySrvProcess> server;
};
