/*
 * Gives each test a temporary program whose ini points Comport/PortDir at its own "ports" folder,
 * where AddPort links com<n> to the slave of a new pseudo-terminal. MakePort builds owner 'A' with
 * all three controls and the given opener, connects the notice recorder and only then calls Start,
 * so the notices Start sends are caught too. Store and Stored read and write the ComportA section,
 * and ReadBytes polls the port until enough bytes arrive, it closes, or time runs out.
 */
#pragma once

#include "support/Pty.h"
#include "bus/BusWatch.h"
#include "framework/AppIni.h"
#include "serial/uKVUartX.h"
#include "support/TempProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// A program in a temporary folder whose port folder holds com<n> links to pseudo-terminals, and a
// recorder of the port object's change notices.
class PortFolderTest : public ::testing::Test
{
protected:
    PortFolderTest()
    {
        QDir().mkpath(PortDir());
        AppIni().WriteString(QStringLiteral("Comport"), QStringLiteral("PortDir"), PortDir());
    }
    ~PortFolderTest() override { FreeMsgBuffers(); }

    QString PortDir() const { return program.Path(QStringLiteral("ports")); }

    TPty& AddPort(int n)
    {
        ptys.push_back(std::make_unique<TPty>());
        TPty& pty = *ptys.back();
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a reference.
        EXPECT_TRUE(pty.Ok());
        // AddPort(3), for example, creates ports/com3 pointing at the pty's slave path.
        EXPECT_TRUE(QFile::link(pty.Path(), PortDir() + QStringLiteral("/com%1").arg(n)));
        return pty;
    }

    // Records port's change notices in notices.
    void Record(TComport& port)
    {
        QObject::connect(&port, &TComport::ComportChange,
                         [this](int com, int baud) { notices.emplace_back(com, baud); });
    }

    std::unique_ptr<TComport> MakePort(TPortOpener opener = {})
    {
        auto port = std::make_unique<TComport>('A', TComportControls{true, true, true}, std::move(opener));
        // Recording before Start catches the first {0, 0} notice that the tests expect.
        Record(*port);
        port->Start();
        return port;
    }

    void Store(const QString& key, const QString& value)
    {
        AppIni().WriteString(QStringLiteral("ComportA"), key, value);
    }
    QString Stored(const QString& key) const
    {
        // "<unset>" tells an absent key apart from an empty value.
        return AppIni().ReadString(QStringLiteral("ComportA"), key, QStringLiteral("<unset>"));
    }

    // QList::value gives an empty string when PortIndex is out of range.
    static QString Selected(const TComport& port) { return port.PortItems().value(port.PortIndex()); }
    static QString SelectedBaud(const TComport& port)
    {
        return TComport::BaudRates().value(port.BaudIndex());
    }

    // Reads until n bytes have come, the port closes, or timeoutMs passes.
    static QByteArray ReadBytes(TComport& port, qsizetype n, int timeoutMs = 5000)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        uint8_t b;
        // The port's closing also ends the loop, so the bytes read before a device vanished are
        // still returned.
        while (got.size() < n && timer.elapsed() <= timeoutMs && port.ComPortIsOpen()) {
            if (port.Read(b))
                got.append(char(b));
            else
                QThread::usleep(200);
        }
        return got;
    }

    using Notice = std::pair<int, int>;

    TempProgram program;
    std::vector<std::unique_ptr<TPty>> ptys;
    std::vector<Notice> notices;
};
