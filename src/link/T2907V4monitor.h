#pragma once

#include "bus/uKVThread.h"
#include "link/DownloadOutcome.h"
#include "link/DownloadState.h"
#include "link/LinkReceiver.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class TComport;

// The device monitor thread: spots the bootloader's banner in what the device sends, speaks the
// framed, encrypted link with it, keeps it polled, downloads firmware images into it, and
// publishes every step on the bus under module id 'B'.
//
// Who reads the port: the text side (the terminal window's receive pump, or the companion)
// while the link is in text mode (ComActive false), handing every byte to RxByte first; this
// thread while the link is in framed mode. Bytes that end framed mode are handed back through
// TakeTextByte; the text side takes those before it reads the port again. The link works only
// while the thread is active; switching it inactive returns the link to text mode.
//
// Speed: while the link is in framed mode the thread is woken as soon as bytes arrive and turns
// again at once while frames flow, so a download runs near the line's speed; otherwise it keeps
// the 20 ms cadence of its base. In text mode with nothing to do it rests for kTextRestMs: what
// it must act on then (a download request, the banner) wakes it.
//
// Downloads: the outcome of the last requested download (status, progress, the device's Error
// answers, the file's malformed lines, why it failed) is told by downloadChanged at each change,
// from the thread that changed it: receivers with a context object on the window thread get it
// there (queued). A pool that cannot give the device its DevEUI fails the download with the
// pool's error, and every download requested until the next banner.
//
// Threads and locks: fStateLock (the monitor's own, distinct from the base's lock) is owned by
// this object. It guards the download state and outcome, the HWID and DevEUI, and the bytes
// handed back to the text side, because the banner reaction may run on the text side's thread.
// It is held for short copies only: never while publishing, writing to the port, reading a file
// or telling downloadChanged, and no other lock is taken under it. The receiver's state is
// atomic (see TLinkReceiver). The port object must outlive the thread: stop the thread first.
class T2907V4monitor : public QObject, public TKVThread, private TLinkEvents
{
    Q_OBJECT

public:
    // Lines and frames are published under this module id; the thread's own queue takes it too.
    static constexpr char kModuleId = 'B';
    // Each frame from the device that asks for nothing else is answered with Idle after this.
    static constexpr qint64 kIdleDelayMs = 250;
    // The rest between turns in text mode while no download waits.
    static constexpr int kTextRestMs = 1000;

    // The link key is the credentials' DeviceLinkKey; raises KvError when that is not a key.
    explicit T2907V4monitor(TComport* aCom);
    ~T2907V4monitor() override;

    // Feeds one received byte to the link; returns the link state after it (0 = the byte is
    // text). Does nothing while the thread is inactive.
    int RxByte(uint8_t b);
    // The link, not the text side, reads the port.
    bool ComActive() const { return fRx.RxState() != 0; }
    // The text side's read, for whoever reads the port while the link is in text mode (the
    // terminal window's receive pump, the companion): the next byte of text, taken first from
    // the bytes framed mode handed back, then from the port, where every byte passes the banner
    // detector (RxByte) first. False when nothing waits, while the link holds the line, and for
    // the byte that completes the banner (from then on this thread reads the port).
    bool TakeTextByte(uint8_t& b);

    // Queues a download of the firmware file fn and returns at once.
    void DownloadFile(const QString& fn);
    TDownloadOutcome DownloadOutcome() const;
    TDownloadStatus DownloadStatus() const { return DownloadOutcome().Status; }

    QString HWID() const;
    int64_t DevEUI() const;

signals:
    void downloadChanged(const TDownloadOutcome& outcome);

protected:
    void Process(bool& Pause) override;
    int PauseMs() const override;
    void ActiveChanged(bool Value) override;
    void ThreadDone() override;

private:
    void MonMsg(int32_t Code, const QString& Msg, uint32_t Color) const;
    void SendFrame(uint8_t C, const QByteArray& data);
    void StartLink();
    void RxFrame(const QByteArray& P);
    void RxDevInfo(const QByteArray& P);
    void SetHWID(const QString& Value);
    void SetDevEUI(int64_t Value);
    void LoadHexImage(const QString& fn, THexImage& image) const;
    void StartDownload(const QString& fn, uint64_t linkStarts);
    void PoolFailed(const QString& error);
    // Runs change on the download state and outcome under fStateLock, then tells the outcome
    // when it changed.
    void ChangeDownload(const std::function<void(TDownloadState&, TDownloadOutcome&)>& change);
    void SendIdleWhenDue(bool& Pause);
    void OnPortInput();
    bool TakeHandedBack(uint8_t& b);

    void LinkBanner() override { StartLink(); }
    void LinkFrame(const QByteArray& payload) override { RxFrame(payload); }
    void LinkFrameBad() override;
    void LinkTextAgain(uint8_t b) override;

    TComport* const Com; // owned by the terminal window
    const TAesKey fKey;  // DeviceLinkKey
    TLinkReceiver fRx;
    qint64 fIdleDue = -1; // tick at which Idle goes out; -1 when none waits (this thread only)

    mutable std::mutex fStateLock; // the monitor's own; see above
    // Guarded by fStateLock:
    TDownloadState fDL;
    TDownloadOutcome fOutcome;
    QString fLinkError;       // the pool's error since the last banner; fails every download until the next
    uint64_t fLinkStarts = 0; // banners seen; a download loaded across one is dropped
    QString FHWID;
    int64_t FDevEUI = 0;
    QByteArray fTextBack; // handed back to the text side, oldest first
    // Whether fTextBack holds bytes; set and cleared under fStateLock, read without it, so the
    // text side takes the lock only when there is something to take.
    std::atomic<bool> fHasTextBack{false};

    // The text side's own (TakeTextByte's caller only): a block read from the port while the
    // thread was inactive, and how far it has been taken.
    std::array<char, 1024> fTextBlock{};
    qint64 fTextRead = 0;
    qint64 fTextAt = 0;
};
