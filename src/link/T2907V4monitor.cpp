#include "link/T2907V4monitor.h"

#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"
#include "framework/Ansi.h"
#include "framework/Clock.h"
#include "framework/Credentials.h"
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

T2907V4monitor::~T2907V4monitor() = default;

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
    std::lock_guard guard(lock);
    if (fTextBack.isEmpty())
        return false;
    b = static_cast<uint8_t>(fTextBack.front());
    fTextBack.remove(0, 1);
    return true;
}

void T2907V4monitor::DownloadFile(const QString& fn)
{
    {
        std::lock_guard guard(lock);
        DLFN = fn;
        DLReq = true;
        fStatus = TDownloadStatus::Requested;
    }
    WakeUp();
}

QString T2907V4monitor::HWID() const
{
    std::lock_guard guard(lock);
    return FHWID;
}

int64_t T2907V4monitor::DevEUI() const
{
    std::lock_guard guard(lock);
    return FDevEUI;
}

void T2907V4monitor::Process(bool& Pause)
{
    // Take over a download request.
    QString fn;
    uint64_t linkStarts = 0;
    {
        std::lock_guard guard(lock);
        if (DLReq) {
            fDLFN = DLFN;
            fDLReq = true;
            DLReq = false;
        }
        if (fDLReq) {
            fDLReq = false;
            fn = fDLFN;
            linkStarts = fLinkStarts;
        }
    }
    if (!fn.isNull()) {
        fStatus = TDownloadStatus::Loading;
        THexImage image;
        try {
            LoadHexImage(fn, image);
        } catch (...) {
            // The image is rebuilt empty before the file is read, so a download that was running
            // ends at its next Ready.
            std::lock_guard guard(lock);
            fImage = std::move(image);
            fStatus = TDownloadStatus::LoadFailed;
            throw;
        }
        std::lock_guard guard(lock);
        // A banner while the file was read drops the download, as it drops a running one.
        if (linkStarts == fLinkStarts && !DLReq) {
            fImage = std::move(image);
            DownloadReq = true;
            DownloadAddr = fImage.MinAddr;
            fStatus = fImage.MaxAddr > 0 ? TDownloadStatus::Sending : TDownloadStatus::NothingToSend;
        }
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
    switch (C) {
    case kCmdConnectAck:
        MonMsg(kMsgInfo, QStringLiteral("Tx: ConnectAck"), clBlue);
        break;
    case kCmdIdle:
        MonMsg(kMsgInfo, QStringLiteral("Tx: Idle"), clBlue);
        break;
    case kCmdWriteApp:
        MonMsg(kMsgInfo, QStringLiteral("Tx: WriteApp"), clBlue);
        break;
    default:
        break;
    }
    Com->Write(BuildHostFrame(C, data, fKey));
}

void T2907V4monitor::StartLink()
{
    // A running or requested download is dropped. That happens first, so that a request made by
    // whoever sees this restart on the bus is not dropped with it.
    {
        std::lock_guard guard(lock);
        if (DownloadReq || DLReq || fDLReq || fStatus == TDownloadStatus::Loading)
            fStatus = TDownloadStatus::Dropped;
        DownloadReq = false;
        DLReq = false;
        fDLReq = false;
        ++fLinkStarts;
    }
    SendFrame(kCmdConnectAck, ConnectAckData());
    SetHWID(QString());
}

void T2907V4monitor::LinkFrameBad()
{
    MonMsg(kMsgError, QStringLiteral("Error in rx message"), clRed);
}

void T2907V4monitor::LinkTextAgain(uint8_t b)
{
    std::lock_guard guard(lock);
    fTextBack.append(static_cast<char>(b));
}

void T2907V4monitor::RxFrame(const QByteArray& P)
{
    const auto code = static_cast<uint8_t>(P.at(0));
    switch (code) {
    case kDevInfo:
        RxDevInfo(P);
        break;
    case kDevError:
        MonMsg(kMsgInfo, QStringLiteral("Rx: Error"), clRed);
        break;
    case kDevReady:
        MonMsg(kMsgInfo, QStringLiteral("Rx: Ready"), clGreen);
        break;
    case kDevEraseAppReady:
        MonMsg(kMsgInfo, QStringLiteral("Rx: EraseAppReady"), clGreen);
        break;
    default:
        break;
    }

    if (code == kDevReady) {
        QByteArray data;
        uint32_t addr = 0;
        {
            std::lock_guard guard(lock);
            if (DownloadReq) {
                DownloadReq = DownloadAddr < fImage.MaxAddr;
                if (DownloadReq) {
                    addr = DownloadAddr;
                    data.reserve(4 + kLinkBlockSize);
                    for (int i = 0; i < 4; ++i)
                        data.append(static_cast<char>((addr >> (8 * i)) & 0xFF));
                    // A last block that reaches past the image is filled as erased flash.
                    const uint32_t inImage =
                        addr < kHexImageSize ? std::min(kLinkBlockSize, kHexImageSize - addr) : 0;
                    data.append(fImage.HexImg.constData() + addr, inImage);
                    data.append(static_cast<qsizetype>(kLinkBlockSize - inImage), '\xFF');
                    DownloadAddr += kLinkBlockSize;
                } else if (fStatus == TDownloadStatus::Sending) {
                    fStatus = TDownloadStatus::Finished;
                }
            }
        }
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
        MonMsg(kMsgError, QStringLiteral("Rx: DevInfo too short (%1 bytes)").arg(P.size()), clRed);
        return;
    }
    SetHWID(AnsiToString(P.mid(2, 16)));
    MonMsg(kMsgInfo, QStringLiteral("Rx: DevInfo: HWID=") + HWID(), clGreen);
}

void T2907V4monitor::SetHWID(const QString& Value)
{
    {
        std::lock_guard guard(lock);
        FHWID = Value;
    }
    MonMsg(kMsgHwidSet, Value, clBlack);
    SetDevEUI(Value.size() == 16 ? static_cast<int64_t>(AllocateDevEUI(Value)) : 0);
}

void T2907V4monitor::SetDevEUI(int64_t Value)
{
    {
        std::lock_guard guard(lock);
        FDevEUI = Value;
    }
    MonMsg(kMsgDevEuiSet,
           QString::number(static_cast<quint64>(Value), 16).toUpper().rightJustified(16, QLatin1Char('0')),
           clBlack);
}
