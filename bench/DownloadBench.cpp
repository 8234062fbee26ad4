// Time of a full firmware download (255 blocks, 130,560 bytes) from the monitor thread to
// kv2907sim over a pseudo-terminal, as a ratio to the wire-time bound: every frame byte of both
// directions at 10 bits a byte. The simulator keeps the line's time in both directions, so the
// bound is what a perfect host would reach.
//
// usage: bench_download [BAUD...]   (default 1000000 115200)

#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "framework/ProgramPath.h"
#include "link/T2907V4monitor.h"
#include "serial/uKVUartX.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

constexpr int kBlocks = 255;
constexpr int kWriteAppBytes = 532;
constexpr int kReadyBytes = 20; // a one-byte payload and its checksum fill one block

// An Intel HEX file of the whole image, with extended segment records, except its last 16 bytes
// (a record that ends at the end of the image is not loaded).
QByteArray FullImageFile()
{
    QRandomGenerator rng(2907);
    QByteArray file;
    int segment = -1;
    for (uint32_t addr = 0; addr + 16 < 0x1FE00; addr += 16) {
        if (int(addr >> 16) != segment) {
            segment = int(addr >> 16);
            const QByteArray rec = QByteArray::fromHex("02000002") + char(segment << 4) + char(0);
            uint8_t sum = 0;
            for (char c : rec)
                sum = uint8_t(sum + uint8_t(c));
            file += ':' + (rec + char(uint8_t(0x100 - sum))).toHex().toUpper() + "\r\n";
        }
        QByteArray rec;
        rec.append(char(16));
        rec.append(char((addr >> 8) & 0xFF));
        rec.append(char(addr & 0xFF));
        rec.append(char(0));
        for (int i = 0; i < 16; ++i)
            rec.append(char(rng.bounded(256)));
        uint8_t sum = 0;
        for (char c : rec)
            sum = uint8_t(sum + uint8_t(c));
        file += ':' + (rec + char(uint8_t(0x100 - sum))).toHex().toUpper() + "\r\n";
    }
    return file + ":00000001FF\r\n";
}

struct TRun
{
    bool ok = false;
    double blocksSeconds = 0;  // first WriteApp to the last Ready
    double requestSeconds = 0; // DownloadFile to the last Ready
};

TRun Measure(int baud, const QString& fw)
{
    TRun run;
    QProcess sim;
    sim.setStandardErrorFile(QProcess::nullDevice());
    sim.start(QStringLiteral(KV_BIN_DIR "/kv2907sim"),
              {"--boot", "--rate", "0", "--baud", QString::number(baud)});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000))
        return run;
    const QString path = QString::fromUtf8(sim.readLine()).trimmed();

    TComport com('B');
    if (!com.ConnectDevice(path, baud, 8, 'N'))
        return run;
    const int32_t queue = NewMsgBuffer(QStringLiteral("B"));
    {
        TKVThreadPtr<T2907V4monitor> mon = MakeKVThread<T2907V4monitor>(&com);
        mon->SetActive(true);

        QElapsedTimer timer;
        timer.start();
        qint64 requestNs = -1, firstBlockNs = -1;
        uint8_t b = 0;
        while (timer.elapsed() < 120000) {
            while (mon->TakeTextByte(b)) {
            }
            TKVMessageRec mr;
            while (ReadMsg(queue, mr)) {
                // Ask once the device is polled, so the request waits for no banner.
                if (requestNs < 0 && mr.Msg == QLatin1String("Tx: Idle")) {
                    requestNs = timer.nsecsElapsed();
                    mon->DownloadFile(fw);
                }
                if (firstBlockNs < 0 && mr.Msg == QLatin1String("Tx: WriteApp"))
                    firstBlockNs = timer.nsecsElapsed();
            }
            if (mon->DownloadStatus() == TDownloadStatus::Finished) {
                const qint64 end = timer.nsecsElapsed();
                run.ok = firstBlockNs >= 0;
                run.blocksSeconds = double(end - firstBlockNs) / 1e9;
                run.requestSeconds = double(end - requestNs) / 1e9;
                break;
            }
            QThread::usleep(100);
        }
    }
    com.Disconnect();
    sim.terminate();
    sim.waitForFinished(5000);
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetProgramPath(dir.filePath(QStringLiteral("kv2907tool")));
    const QString fw = dir.filePath(QStringLiteral("full.ehx"));
    {
        QFile file(fw);
        if (!file.open(QIODevice::WriteOnly) || file.write(FullImageFile()) < 0)
            return 1;
    }

    QList<int> rates;
    for (const QString& arg : app.arguments().mid(1))
        rates << arg.toInt();
    if (rates.isEmpty())
        rates = {1000000, 115200};

    int failures = 0;
    for (int baud : rates) {
        const TRun run = Measure(baud, fw);
        if (!run.ok) {
            std::printf("download at %d baud: failed\n", baud);
            ++failures;
            continue;
        }
        const double bound = double(kBlocks) * (kWriteAppBytes + kReadyBytes) * 10 / baud;
        const double goal = baud >= 1000000 ? 1.5 : 1.15;
        std::printf(
            "download at %7d baud: %.3f s for 255 blocks, wire bound %.3f s, ratio %.3f (goal <= %.2f)%s; "
            "from the request %.3f s\n",
            baud, run.blocksSeconds, bound, run.blocksSeconds / bound, goal,
            run.blocksSeconds / bound <= goal ? "" : " MISSED", run.requestSeconds);
    }
    FreeMsgBuffers();
    return failures == 0 ? 0 : 1;
}
