#include "link/T2907V4monitor.h"

#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "framework/Ansi.h"
#include "framework/Clock.h"
#include "framework/Credentials.h"
#include "framework/KvError.h"
#include "link/DevEUIPool.h"
#include "link/HostFrame.h"
#include "link/LinkCodes.h"
#include "serial/uKVUartX.h"

#include <algorithm>

namespace {

TAesKey DeviceLinkKey()
{
    return AesKeyFromBytes(TCredentials().ReadKey128(Secrets::DeviceLinkKey));
}

// ConnectAck's data: $80, $81, ... $9A.
QByteArray ConnectAckData()
{
    QByteArray data(27, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(0x80 + i);
    return data;
}

// At least six upper-case hex digits, as addresses are shown.
QString AddrText(uint32_t addr)
{
    return QString::number(addr, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

} // namespace

T2907V4monitor::T2907V4monitor(TComport* aCom)
    : TKVThread(0), Com(aCom), fKey(DeviceLinkKey()), fRx(*this, fKey)
{
    SetMsgID(QLatin1Char(kModuleId));
    Com->SetOnRxData([this] { OnPortInput(); });
}

// A thread that never ran never reaches ThreadDone: the notice is cleared here as well.
T2907V4monitor::~T2907V4monitor()
{
    Com->SetOnRxData({});
}

void T2907V4monitor::ThreadDone()
{
    Com->SetOnRxData({});
}

int T2907V4monitor::RxByte(uint8_t b)
{
    if (!Active())
        return 0;
    return fRx.RxByte(b);
}

bool T2907V4monitor::TakeTextByte(uint8_t& b)
{
    if (ComActive())
        return false;
    if (TakeHandedBack(b))
        return true;
    // Bytes read while the thread was inactive come first: they are older than the port's.
    if (fTextAt < fTextRead) {
        b = static_cast<uint8_t>(fTextBlock[fTextAt++]);
        return true;
    }
    if (Active())
        return Com->Read(b) && fRx.TextByte(b);
    // Inactive, the link looks for nothing: every byte is text, and the port is read in blocks.
    fTextAt = 0;
    fTextRead = std::max<qint64>(Com->ReadBlock(fTextBlock.data(), qint64(fTextBlock.size())), 0);
    if (fTextRead == 0)
        return false;
    b = static_cast<uint8_t>(fTextBlock[fTextAt++]);
    return true;
}

bool T2907V4monitor::TakeHandedBack(uint8_t& b)
{
    if (!fHasTextBack.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(fStateLock);
    if (fTextBack.isEmpty())
        return false;
    b = static_cast<uint8_t>(fTextBack.front());
    fTextBack.remove(0, 1);
    fHasTextBack.store(!fTextBack.isEmpty(), std::memory_order_release);
    return true;
}

void T2907V4monitor::DownloadFile(const QString& fn)
{
    ChangeDownload([&fn](TDownloadState& dl, TDownloadOutcome& out) {
        dl.DLFN = fn;
        dl.DLReq = true;
        out = TDownloadOutcome{};
        out.Status = TDownloadStatus::Requested;
    });
    WakeUp();
}

TDownloadOutcome T2907V4monitor::DownloadOutcome() const
{
    std::lock_guard guard(fStateLock);
    return fOutcome;
}

void T2907V4monitor::ChangeDownload(const std::function<void(TDownloadState&, TDownloadOutcome&)>& change)
{
    TDownloadOutcome before, after;
    {
        std::lock_guard guard(fStateLock);
        before = fOutcome;
        change(fDL, fOutcome);
        after = fOutcome;
    }
    if (after != before)
        emit downloadChanged(after);
}

QString T2907V4monitor::HWID() const
{
    std::lock_guard guard(fStateLock);
    return FHWID;
}

int64_t T2907V4monitor::DevEUI() const
{
    std::lock_guard guard(fStateLock);
    return FDevEUI;
}

void T2907V4monitor::Process(bool& Pause)
{
    // Take over a download request.
    QString fn;
    uint64_t linkStarts = 0;
    {
        std::lock_guard guard(fStateLock);
        if (fDL.DLReq) {
            fDL.fDLFN = fDL.DLFN;
            fDL.fDLReq = true;
            fDL.DLReq = false;
        }
        if (fDL.fDLReq) {
            fDL.fDLReq = false;
            fn = fDL.fDLFN;
            linkStarts = fLinkStarts;
        }
    }
    if (!fn.isNull())
        StartDownload(fn, linkStarts);

    // A port that was closed (by the user, or after a fault) ends framed mode: whatever is opened
    // next starts with text.
    if (ComActive() && !Com->ComPortIsOpen()) {
        fIdleDue = -1;
        fRx.ToTextMode();
        return;
    }

    SendIdleWhenDue(Pause);
    if (fIdleDue >= 0)
        return;

    // Everything the port holds, unless the link goes back to text mode or waits to send Idle.
    bool flowing = false;
    uint8_t b = 0;
    while (ComActive() && fIdleDue < 0 && Com->Read(b)) {
        flowing = true;
        RxByte(b);
    }
    // While frames flow the next bytes are due soon: turn again at once.
    if (flowing && ComActive())
        Pause = false;
    if (fIdleDue >= 0)
        SendIdleWhenDue(Pause);
}

// Sends a waiting Idle once its time has come; until then the thread reads nothing, so the
// device's next frame is handled after the Idle, in order.
void T2907V4monitor::SendIdleWhenDue(bool& Pause)
{
    if (fIdleDue < 0)
        return;
    const qint64 left = fIdleDue - Clock::tickMs();
    if (left > 0) {
        // Sleep the short cadence near the end, so Idle is not late by a whole turn.
        if (left <= 20)
            Pause = false;
        return;
    }
    fIdleDue = -1;
    SendFrame(kCmdIdle, {});
    Pause = false;
}

// Loads the file and starts sending it at the next Ready, unless the pool failed since the last
// banner or a banner came while the file was read.
void T2907V4monitor::StartDownload(const QString& fn, uint64_t linkStarts)
{
    bool poolFailed = false;
    ChangeDownload([&](TDownloadState&, TDownloadOutcome& out) {
        out = TDownloadOutcome{};
        poolFailed = !fLinkError.isEmpty();
        out.Status = poolFailed ? TDownloadStatus::Failed : TDownloadStatus::Loading;
        out.Error = fLinkError;
    });
    if (poolFailed)
        return;
    THexImage image;
    const auto loadFailed = [&](const QString& error) {
        // The image is rebuilt empty before the file is read, so a download that was running
        // ends at its next Ready.
        ChangeDownload([&](TDownloadState& dl, TDownloadOutcome& out) {
            dl.Image = std::move(image);
            out.Status = TDownloadStatus::LoadFailed;
            out.Error = error;
        });
    };
    try {
        LoadHexImage(fn, image);
    } catch (const KvError& e) {
        loadFailed(e.message());
        throw;
    } catch (const std::exception& e) {
        loadFailed(QString::fromLocal8Bit(e.what()));
        throw;
    }
    ChangeDownload([&](TDownloadState& dl, TDownloadOutcome& out) {
        // A banner while the file was read drops the download, as it drops a running one.
        if (linkStarts != fLinkStarts || dl.DLReq)
            return;
        dl.Image = std::move(image);
        dl.DownloadReq = true;
        dl.DownloadAddr = dl.Image.MinAddr;
        out.Status = dl.Image.MaxAddr > 0 ? TDownloadStatus::Sending : TDownloadStatus::NothingToSend;
        out.NextAddr = dl.DownloadAddr;
        out.MinAddr = dl.Image.MinAddr;
        out.MaxAddr = dl.Image.MaxAddr;
        out.LoaderErrors = dl.Image.Errors;
        out.SkippedBytes = dl.Image.Skipped;
    });
}

int T2907V4monitor::PauseMs() const
{
    if (ComActive() || fIdleDue >= 0)
        return kPauseMs;
    std::lock_guard guard(fStateLock);
    return fDL.DLReq || fDL.fDLReq ? kPauseMs : kTextRestMs;
}

void T2907V4monitor::ActiveChanged(bool Value)
{
    if (Value)
        return;
    // Without the thread nobody would read the port in framed mode: the text side takes it back.
    fIdleDue = -1;
    fRx.ToTextMode();
}

void T2907V4monitor::OnPortInput()
{
    if (ComActive())
        WakeUp();
}

// Reads the firmware file into image, publishing the loader's lines. When the file cannot be
// read, image is the empty image and the error travels on.
void T2907V4monitor::LoadHexImage(const QString& fn, THexImage& image) const
{
    ::LoadHexImage(fn, image,
                   [this](const QString& text, uint32_t colour) { MonMsg(kMsgInfo, text, colour); });
}

void T2907V4monitor::MonMsg(int32_t Code, const QString& Msg, uint32_t Color) const
{
    PostMsg(QLatin1Char(kModuleId), Code, Msg, Color);
}

void T2907V4monitor::SendFrame(uint8_t C, const QByteArray& data)
{
    const QString name = HostCodeName(C);
    if (!name.isEmpty())
        MonMsg(kMsgInfo, QStringLiteral("Tx: ") + name, clBlue);
    Com->Write(BuildHostFrame(C, data, fKey));
}

void T2907V4monitor::StartLink()
{
    // A running or requested download is dropped. That happens first, so that a request made by
    // whoever sees this restart on the bus is not dropped with it.
    ChangeDownload([this](TDownloadState& dl, TDownloadOutcome& out) {
        if (dl.DownloadReq || dl.DLReq || dl.fDLReq || out.Status == TDownloadStatus::Loading)
            out.Status = TDownloadStatus::Dropped;
        dl.DownloadReq = false;
        dl.DLReq = false;
        dl.fDLReq = false;
        ++fLinkStarts;
        fLinkError.clear();
    });
    SendFrame(kCmdConnectAck, ConnectAckData());
    SetHWID(QString());
    // From now on this thread reads the port; the device's first frame may be there already.
    WakeUp();
}

void T2907V4monitor::LinkFrameBad()
{
    MonMsg(kMsgError, QStringLiteral("Error in rx message"), clRed);
}

void T2907V4monitor::LinkTextAgain(uint8_t b)
{
    std::lock_guard guard(fStateLock);
    fTextBack.append(static_cast<char>(b));
    fHasTextBack.store(true, std::memory_order_release);
}

void T2907V4monitor::RxFrame(const QByteArray& P)
{
    const auto code = static_cast<uint8_t>(P.at(0));
    switch (code) {
    case kDevInfo:
        RxDevInfo(P);
        break;
    case kDevError:
    case kDevReady:
    case kDevEraseAppReady:
        MonMsg(kMsgInfo, QStringLiteral("Rx: ") + DeviceCodeName(code), code == kDevError ? clRed : clGreen);
        break;
    default:
        break;
    }

    if (code == kDevError) {
        ChangeDownload([](TDownloadState&, TDownloadOutcome& out) {
            if (out.Status == TDownloadStatus::Sending)
                ++out.DeviceErrors;
        });
    }
    if (code == kDevReady) {
        QByteArray data;
        uint32_t addr = 0;
        ChangeDownload([&](TDownloadState& dl, TDownloadOutcome& out) {
            if (!dl.DownloadReq)
                return;
            dl.DownloadReq = dl.DownloadAddr < dl.Image.MaxAddr;
            if (dl.DownloadReq) {
                addr = dl.DownloadAddr;
                data.reserve(4 + kLinkBlockSize);
                for (int i = 0; i < 4; ++i)
                    data.append(static_cast<char>((addr >> (8 * i)) & 0xFF));
                // A last block that reaches past the image is filled as erased flash.
                const uint32_t inImage =
                    addr < kHexImageSize ? std::min(kLinkBlockSize, kHexImageSize - addr) : 0;
                data.append(dl.Image.HexImg.constData() + addr, inImage);
                data.append(static_cast<qsizetype>(kLinkBlockSize - inImage), '\xFF');
                dl.DownloadAddr += kLinkBlockSize;
                out.NextAddr = dl.DownloadAddr;
            } else if (out.Status == TDownloadStatus::Sending) {
                out.Status = TDownloadStatus::Finished;
            }
        });
        if (!data.isEmpty()) {
            SendFrame(kCmdWriteApp, data);
            MonMsg(kMsgInfo, AddrText(addr), clBlack);
            return;
        }
    }
    fIdleDue = Clock::tickMs() + kIdleDelayMs;
}

void T2907V4monitor::RxDevInfo(const QByteArray& P)
{
    if (P.size() < kDevInfoSize) {
        MonMsg(kMsgError,
               QStringLiteral("Rx: %1 too short (%2 bytes)").arg(DeviceCodeName(kDevInfo)).arg(P.size()),
               clRed);
        return;
    }
    SetHWID(AnsiToString(P.mid(2, 16)));
    MonMsg(kMsgInfo, QStringLiteral("Rx: %1: HWID=").arg(DeviceCodeName(kDevInfo)) + HWID(), clGreen);
}

void T2907V4monitor::SetHWID(const QString& Value)
{
    {
        std::lock_guard guard(fStateLock);
        FHWID = Value;
    }
    MonMsg(kMsgHwidSet, Value, clBlack);
    int64_t eui = 0;
    if (Value.size() == 16) {
        try {
            eui = static_cast<int64_t>(AllocateDevEUI(Value));
        } catch (const KvError& e) {
            PoolFailed(e.message());
        }
    }
    SetDevEUI(eui);
}

// The device cannot be given its DevEUI: said in red, and the download (running, requested, or
// requested before the next banner) ends with the pool's error instead of waiting for a time-out.
void T2907V4monitor::PoolFailed(const QString& error)
{
    MonMsg(kMsgError, error, clRed);
    ChangeDownload([this, &error](TDownloadState& dl, TDownloadOutcome& out) {
        fLinkError = error;
        const bool pending = dl.DownloadReq || dl.DLReq || dl.fDLReq ||
                             out.Status == TDownloadStatus::Loading ||
                             out.Status == TDownloadStatus::Requested;
        if (!pending)
            return;
        dl.DownloadReq = false;
        dl.DLReq = false;
        dl.fDLReq = false;
        out.Status = TDownloadStatus::Failed;
        out.Error = error;
    });
}

void T2907V4monitor::SetDevEUI(int64_t Value)
{
    {
        std::lock_guard guard(fStateLock);
        FDevEUI = Value;
    }
    MonMsg(kMsgDevEuiSet, DevEUIText(static_cast<uint64_t>(Value)), clBlack);
}
