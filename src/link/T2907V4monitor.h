#pragma once

#include "bus/uKVThread.h"
#include "link/HexImage.h"
#include "link/LinkReceiver.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

class TComport;

// Where the last requested download stands; the companion's download command follows it.
enum class TDownloadStatus
{
    None,          // nothing requested since the link started
    Requested,     // DownloadFile was called; the thread takes it over at its next turn
    Loading,       // the file is being read into the image
    LoadFailed,    // the file could not be read; no download started
    NothingToSend, // the file held no data inside the image; the next Ready is answered with Idle
    Sending,       // one block per Ready
    Finished,      // the device answered the last block with Ready
    Dropped        // a banner (device restart) dropped it
};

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
// the 20 ms cadence of its base.
//
// Threads and locks: `lock` (the monitor's own, distinct from the base's) is owned by this
// object. It guards the download request (DLFN, DLReq), the download state and image, the HWID
// and DevEUI, and the bytes handed back to the text side, because the banner reaction may run
// on the text side's thread. It is held for short copies only: never while publishing, writing
// to the port or reading a file, and no other lock is taken under it. The receiver's state is
// atomic (see TLinkReceiver). The port object must outlive the thread: stop the thread first.
class T2907V4monitor : public TKVThread, private TLinkEvents
{
public:
    // Lines and frames are published under this module id; the thread's own queue takes it too.
    static constexpr char kModuleId = 'B';
    // Each frame from the device that asks for nothing else is answered with Idle after this.
    static constexpr qint64 kIdleDelayMs = 250;

    // The link key is the credentials' DeviceLinkKey; raises KvError when that is not a key.
    explicit T2907V4monitor(TComport* aCom);
    ~T2907V4monitor() override;

    // Feeds one received byte to the link; returns the link state after it (0 = the byte is
    // text). Does nothing while the thread is inactive.
    int RxByte(uint8_t b);
    // The link, not the text side, reads the port.
    bool ComActive() const { return fRx.RxState() != 0; }
    // A byte that framed mode handed back to the text side; it has passed the banner detector
    // already, so the text side gives it straight to its text handling.
    bool TakeTextByte(uint8_t& b);

    // Queues a download of the firmware file fn and returns at once.
    void DownloadFile(const QString& fn);
    TDownloadStatus DownloadStatus() const { return fStatus.load(); }

    QString HWID() const;
    int64_t DevEUI() const;

protected:
    void Process(bool& Pause) override;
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
    void SendIdleWhenDue(bool& Pause);
    void OnPortInput();

    void LinkBanner() override { StartLink(); }
    void LinkFrame(const QByteArray& payload) override { RxFrame(payload); }
    void LinkFrameBad() override;
    void LinkTextAgain(uint8_t b) override;

    TComport* const Com; // owned by the terminal window
    const TAesKey fKey;  // DeviceLinkKey
    TLinkReceiver fRx;
    std::atomic<TDownloadStatus> fStatus{TDownloadStatus::None};
    qint64 fIdleDue = -1; // tick at which Idle goes out; -1 when none waits (this thread only)

    mutable std::mutex lock; // the monitor's own; see above
    // Guarded by lock:
    bool DownloadReq = false; // each Ready is answered with the next block
    uint32_t DownloadAddr = 0;
    THexImage fImage; // HexImg, MinAddr, MaxAddr
    QString fDLFN;
    QString DLFN;
    bool fDLReq = false;
    bool DLReq = false;
    uint64_t fLinkStarts = 0; // banners seen; a download loaded across one is dropped
    QString FHWID;
    int64_t FDevEUI = 0;
    QByteArray fTextBack; // handed back to the text side, oldest first
};
