#include "serial/uKVUartX.h"

#include "bus/uKVMessages.h"
#include "framework/AppIni.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "framework/NumberText.h"
#include "framework/PostCall.h"
#include "serial/PortList.h"
#include "serial/PortPaths.h"
#include "serial/ReconnectWatcher.h"
#include "serial/RxReader.h"
#include "serial/RxRing.h"
#include "serial/TtyPort.h"

#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

namespace {

const QString kNone = QStringLiteral("<none>");
const QString kPortKey = QStringLiteral("Port");
const QString kBaudKey = QStringLiteral("Baud");
const QString kOpenKey = QStringLiteral("Open");
const QString kReconnectKey = QStringLiteral("Reconnect");

constexpr uint32_t kCountLimit = 65535;
constexpr int kMaxWriteFailures = 10;

// Entry text as a list control finds it: without regard to case.
int IndexOfText(const QStringList& items, const QString& text)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A write may take 200 ms per byte plus 200 ms before it counts as failed.
int WriteTimeoutMs(qint64 len)
{
    return static_cast<int>(std::min<qint64>(200 * len + 200, INT_MAX));
}

// 115200 / bd rounded to the nearest integer, an exact half to the even neighbour.
int Divisor(int bd)
{
    int q = 115200 / bd;
    const int r = 115200 % bd;
    if (2 * r > bd || (2 * r == bd && (q & 1)))
        ++q;
    return q;
}

} // namespace

TComport::TComport(char aID, TComportControls controls, TPortOpener opener, QObject* parent)
    : QObject(parent), fID(aID), fControls(controls),
      fOpener(opener ? std::move(opener) : TPortOpener(&TTtyPort::Open))
{
}

void TComport::Start()
{
    LoadSettings();
    ApplyConnect();
}

TComport::~TComport()
{
    StopWaiting();
    std::unique_lock guard(fPortLock);
    ClosePort();
}

const QStringList& TComport::BaudRates()
{
    static const QStringList rates = {
        QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),  QStringLiteral("9600"),
        QStringLiteral("19200"),  QStringLiteral("38400"),  QStringLiteral("57600"), QStringLiteral("115200"),
        QStringLiteral("500000"), QStringLiteral("1000000")};
    return rates;
}

QString TComport::Section() const
{
    return QStringLiteral("Comport") + QLatin1Char(fID);
}

bool TComport::Connect(int Com, int Baud, int Bits, char Parity)
{
    PrepareConnect(Bits, Parity);
    const QString portDir = PortDirSetting();
    return Open(ComPortPath(Com, portDir), Com, Baud, portDir);
}

bool TComport::ConnectDevice(const QString& path, int Baud, int Bits, char Parity)
{
    PrepareConnect(Bits, Parity);
    return Open(path, 0, Baud, QString());
}

void TComport::PrepareConnect(int Bits, char Parity)
{
    FbaudRate = 0;
    FComport = 0;
    FBits = Bits;
    FParity = Parity >= 'a' && Parity <= 'z' ? static_cast<char>(Parity - 'a' + 'A') : Parity;
    StopWaiting();
    if (ComPortIsOpen())
        Disconnect();
}

// Opens and configures the device, then starts draining it. Modem lines and purging happen
// before the reader starts, so no stale byte reaches the ring.
bool TComport::Open(const QString& path, int com, int baud, const QString& portDir)
{
    std::unique_ptr<TPortBackend> port;
    QString error;
    try {
        port = fOpener(path);
        if (!port)
            error = QStringLiteral("Cannot open %1.").arg(path);
        else if (!port->SetLine(baud, FBits, FParity))
            error = QStringLiteral("Cannot open %1: the device refuses the line settings.").arg(path);
    } catch (const KvError& e) {
        error = e.message();
    }
    if (!error.isEmpty()) {
        qDebug("Failed to open COM port");
        std::unique_lock guard(fPortLock);
        fOpenError = error;
        return false;
    }
    TPortIdentity identity = ReadPortIdentity(path, portDir);
    fRTSpinIsSet = false;
    port->SetModemLine(TModemLine::Rts, false);
    fDtrpinIsSet = false;
    port->SetModemLine(TModemLine::Dtr, false);
    port->Purge(true, true);
    {
        std::unique_lock guard(fPortLock);
        if (!fRing)
            fRing = std::make_unique<TRxRing>(kRxRingBytes);
        fRing->Clear();
        fPort = std::move(port);
        fDevicePath = path;
        fIdentity = std::move(identity);
        fIdentityDir = portDir;
        fOpenError.clear();
        ++fGeneration;
        FbaudRate = baud;
        FComport = com;
        const QString name = PortName();
        const QChar modId = QLatin1Char(fID);
        fReader = std::make_unique<TRxReader>(
            *fPort, *fRing,
            [name, modId](uint64_t lost) {
                PostMsg(modId, kMsgError,
                        QStringLiteral("Receive buffer of %1 overflowed: received bytes are lost (%2 so far)")
                            .arg(name)
                            .arg(lost),
                        clRed);
            },
            [this] { RxDataArrived(); });
    }
    FireChange(FComport, FbaudRate);
    return true;
}

bool TComport::Disconnect()
{
    StopWaiting();
    {
        std::unique_lock guard(fPortLock);
        ClosePort();
        FComport = 0;
        FbaudRate = 0; // 0 while closed, so the notice reports (0, 0)
    }
    FireChange(0, FbaudRate);
    return true;
}

void TComport::ClosePort()
{
    fReader.reset(); // before the device it waits on
    fPort.reset();
}

bool TComport::ComPortIsOpen() const
{
    std::shared_lock guard(fPortLock);
    return fPort != nullptr;
}

int TComport::ProbePort(int n) const
{
    return TTtyPort::Probe(ComPortPath(n, PortDirSetting()));
}

bool TComport::Read(uint8_t& RxChar)
{
    return ReadBlock(reinterpret_cast<char*>(&RxChar), 1) == 1;
}

qint64 TComport::ReadBlock(char* buf, qint64 max)
{
    std::shared_lock guard(fPortLock);
    if (!fPort || max <= 0)
        return 0;
    auto* out = reinterpret_cast<uint8_t*>(buf);
    size_t n = fRing->Pop(out, static_cast<size_t>(max));
    if (n == 0) {
        if (!fReader->Lost())
            return 0;
        // The device is gone; what it sent before is read first, then the port is closed.
        n = fRing->Pop(out, static_cast<size_t>(max));
        if (n == 0) {
            const uint64_t generation = fGeneration;
            guard.unlock();
            CloseAfterFault(true, generation);
            return 0;
        }
    }
    // Counts up to the limit and stays there, as byte by byte.
    uint32_t count = fRxCnt.load(std::memory_order_relaxed);
    while (count < kCountLimit &&
           !fRxCnt.compare_exchange_weak(count,
                                         static_cast<uint32_t>(std::min<uint64_t>(count + n, kCountLimit)),
                                         std::memory_order_relaxed)) {
    }
    return static_cast<qint64>(n);
}

bool TComport::Read(char& RxChar)
{
    uint8_t b;
    if (!Read(b))
        return false;
    RxChar = static_cast<char>(b);
    return true;
}

bool TComport::Write(const QByteArray& s)
{
    if (fTxCnt < kCountLimit)
        fTxCnt += static_cast<uint32_t>(s.size());
    std::shared_lock guard(fPortLock);
    qsizetype done = 0;
    int failures = 0;
    while (fPort && done < s.size()) {
        const qint64 rest = s.size() - done;
        const qint64 n = fPort->WaitWrite(s.constData() + done, rest, WriteTimeoutMs(rest));
        if (n > 0) {
            done += n;
            continue;
        }
        if (++failures > kMaxWriteFailures) {
            // An unplugged adapter must not end the program and its unsaved work: say so, close
            // the port and go on.
            const uint64_t generation = fGeneration;
            guard.unlock();
            ShowMessageBox(QString(), QStringLiteral("Fatal: Cannot write sio"));
            CloseAfterFault(false, generation);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool TComport::Write(uint8_t a)
{
    return Write(QByteArray(1, static_cast<char>(a)));
}

void TComport::PurgeBuffers(bool inBuf, bool outBuf)
{
    std::shared_lock guard(fPortLock);
    if (!fPort)
        return;
    fPort->Purge(inBuf, outBuf);
    if (inBuf)
        fRing->Clear();
}

bool TComport::SetLine(TModemLine line, bool on)
{
    std::shared_lock guard(fPortLock);
    return fPort && fPort->SetModemLine(line, on);
}

bool TComport::SetDtrPin(bool onOff)
{
    fDtrpinIsSet = onOff;
    return SetLine(TModemLine::Dtr, onOff);
}

bool TComport::SetRTSpin(bool onOff)
{
    fRTSpinIsSet = onOff;
    return SetLine(TModemLine::Rts, onOff);
}

bool TComport::SetResetPin(bool HiLo)
{
    return SetRTSpin(HiLo);
}

bool TComport::SetNMIPin(bool HiLo)
{
    return SetDtrPin(!HiLo);
}

uint32_t TComport::GetPinStates()
{
    std::shared_lock guard(fPortLock);
    uint32_t bits = 0;
    if (!fPort || !fPort->GetModemStatus(bits))
        return 0;
    return bits;
}

bool TComport::ChangeBaudRate(int bd)
{
    if (bd <= 0)
        return false;
    // Rates of 230400 and more round to a divisor of 0; the fastest rate reached is 115200.
    const int rate = 115200 / std::max(Divisor(bd), 1);
    {
        std::shared_lock guard(fPortLock);
        if (!fPort || !fPort->SetRate(rate))
            return false;
        FbaudRate = rate;
        // The lines keep the levels last written to them.
        fPort->SetModemLine(TModemLine::Rts, fRTSpinIsSet);
        fPort->SetModemLine(TModemLine::Dtr, fDtrpinIsSet);
    }
    PurgeBuffers(true, true);
    FireChange(FComport, FbaudRate);
    return true;
}

uint64_t TComport::RxLostCnt() const
{
    std::shared_lock guard(fPortLock);
    return fReader ? fReader->LostBytes() : 0;
}

void TComport::LoadSettings()
{
    const QString section = Section();
    if (fControls.PortList) {
        QStringList items{kNone};
        QStringList toolTips{QString()};
        for (const TPortEntry& port : ListFreePorts(PortDirSetting())) {
            items << QStringLiteral("Com%1").arg(port.Number);
            toolTips << port.Identity.Describe();
        }
        SetPortItems(items, toolTips);
        const int found = IndexOfText(fPortItems, AppIni().ReadString(section, kPortKey, kNone));
        SetPortIndex(found >= 1 ? found : 0);
    }
    if (fControls.BaudList) {
        // A stored rate the list does not hold selects the default rate.
        const int found = IndexOfText(BaudRates(), AppIni().ReadString(section, kBaudKey, QString()));
        SetBaudIndex(found >= 0 ? found : BaudRates().indexOf(QString::number(kDefaultBaud)));
        fBaudrate = StrToIntDefX(BaudRates().at(fBaudIndex), kDefaultBaud);
    } else {
        fBaudrate = kDefaultBaud;
    }
    // The wish to be connected is the button's: an object without one reconnects only when told.
    if (fControls.ConnectButton) {
        SetConnectDown(AppIni().ReadBool(section, kOpenKey, false));
        fReconnect = AppIni().ReadBool(section, kReconnectKey, true);
    }
}

void TComport::ApplyConnect()
{
    Disconnect();
    if (!fControls.ConnectButton)
        return;
    // The user asked for this port: a failure says why.
    if (fConnectDown && fControls.PortList && fPortIndex > 0 &&
        !Connect(StrToIntDefX(fPortItems.at(fPortIndex).mid(3), 0), fBaudrate, 8, 'n'))
        ShowMessageBox(QString(), OpenError());
    const bool open = ComPortIsOpen();
    AppIni().WriteBool(Section(), kOpenKey, open);
    SetConnectDown(open);
}

void TComport::PortDropDown()
{
    LoadSettings();
}

void TComport::PortChange(int index)
{
    if (!fControls.PortList || index < 0 || index >= fPortItems.size())
        return;
    SetPortIndex(index);
    ApplyConnect();
    AppIni().WriteString(Section(), kPortKey, fPortItems.at(fPortIndex));
}

void TComport::BaudChange(int index)
{
    if (!fControls.BaudList || index < 0 || index >= BaudRates().size())
        return;
    SetBaudIndex(index);
    fBaudrate = StrToIntDefX(BaudRates().at(index), kDefaultBaud);
    AppIni().WriteString(Section(), kBaudKey, BaudRates().at(index));
    ApplyConnect();
}

void TComport::ConnectClick(bool down)
{
    if (!fControls.ConnectButton)
        return;
    // The button's new position is the user's wish; ApplyConnect settles it and tells.
    fConnectDown = down;
    ApplyConnect();
}

// The device went away or refused to be written: closed at once by the thread that found out,
// then settled on the owner's thread as the connect button would settle it.
void TComport::CloseAfterFault(bool vanished, uint64_t generation)
{
    TPortIdentity wanted;
    QString portDir;
    int com = 0;
    int baud = 0;
    const bool wait = vanished && fReconnect;
    {
        // A port closed or opened anew since the fault was found is not this fault's.
        std::unique_lock guard(fPortLock);
        if (!fPort || fGeneration != generation)
            return;
        wanted = fIdentity;
        portDir = fIdentityDir;
        com = FComport;
        baud = FbaudRate;
        // Waiting before closed: no thread may see the port closed and not waited for, which
        // would read as lost for good.
        if (wait)
            fWaiting = true;
        ClosePort();
        FComport = 0;
        FbaudRate = 0;
    }
    FireChange(0, 0);
    if (wait) {
        StartWaiting(wanted, com, baud, portDir);
        return;
    }
    if (!fControls.ConnectButton)
        return;
    if (QThread::currentThread() == thread())
        ButtonUpAfterFault();
    else
        PostCall(this, [this] { ButtonUpAfterFault(); });
}

// Runs on the thread that found the device gone. The wish to be connected stays: the button
// stays down and "Open" stays stored.
void TComport::StartWaiting(const TPortIdentity& wanted, int com, int baud, const QString& portDir)
{
    {
        std::lock_guard guard(fWatchLock);
        fWaitName = com > 0 ? QStringLiteral("Com%1").arg(com) : wanted.PortPath;
    }
    NotifyWaiting(); // fWaiting is set already, before the watcher can reopen
    auto watcher = std::make_unique<TReconnectWatcher>(
        wanted, portDir,
        [this, com, baud, portDir](const TPortEntry& port) { return Reopen(port, com, baud, portDir); });
    std::unique_ptr<TReconnectWatcher> old;
    {
        std::lock_guard guard(fWatchLock);
        old = std::move(fWatcher);
        fWatcher = std::move(watcher);
    }
}

// On the watcher's thread: the same device is back at port. A port number stays that of the
// entry it now has; a port opened by its path stays without one.
bool TComport::Reopen(const TPortEntry& port, int com, int baud, const QString& portDir)
{
    if (!Open(port.Path, com > 0 && port.Number > 0 ? port.Number : com, baud, portDir))
        return false;
    SetWaiting(false);
    return true;
}

void TComport::StopWaiting()
{
    std::unique_ptr<TReconnectWatcher> watcher;
    {
        std::lock_guard guard(fWatchLock);
        watcher = std::move(fWatcher);
    }
    watcher.reset(); // waits for a reopen under way
    SetWaiting(false);
}

void TComport::SetWaiting(bool on)
{
    if (fWaiting.exchange(on) != on)
        NotifyWaiting();
}

void TComport::NotifyWaiting()
{
    if (QThread::currentThread() == thread())
        emit waitingChanged();
    else
        PostCall(this, [this] { emit waitingChanged(); });
}

QString TComport::WaitingText() const
{
    if (!fWaiting)
        return QString();
    std::lock_guard guard(fWatchLock);
    return QStringLiteral("  Waiting for %1 \u2026").arg(fWaitName);
}

QString TComport::OpenError() const
{
    std::shared_lock guard(fPortLock);
    return fOpenError;
}

void TComport::ButtonUpAfterFault()
{
    // The user may have connected again before this arrived.
    if (ComPortIsOpen())
        return;
    AppIni().WriteBool(Section(), kOpenKey, false);
    SetConnectDown(false);
}

// Emitted on the owner's thread whoever opened or closed the port.
void TComport::FireChange(int com, int baud)
{
    if (QThread::currentThread() == thread())
        emit ComportChange(com, baud);
    else
        PostCall(this, [this, com, baud] { emit ComportChange(com, baud); });
}

void TComport::SetPortItems(const QStringList& items, const QStringList& toolTips)
{
    if (items == fPortItems && toolTips == fPortToolTips)
        return;
    fPortItems = items;
    fPortToolTips = toolTips;
    emit portItemsChanged();
}

void TComport::SetPortIndex(int index)
{
    if (index == fPortIndex)
        return;
    fPortIndex = index;
    emit portIndexChanged();
}

void TComport::SetBaudIndex(int index)
{
    if (index == fBaudIndex)
        return;
    fBaudIndex = index;
    emit baudIndexChanged();
}

// Always tells: a click moves the button before ApplyConnect decides where it stays.
void TComport::SetConnectDown(bool down)
{
    fConnectDown = down;
    emit connectDownChanged();
}

void TComport::SetOnRxData(std::function<void()> notice)
{
    std::lock_guard guard(fRxNoticeLock);
    fOnRxData = std::move(notice);
}

void TComport::RxDataArrived()
{
    std::lock_guard guard(fRxNoticeLock);
    if (fOnRxData)
        fOnRxData();
}

QString TComport::PortName() const
{
    return FComport > 0 ? QStringLiteral("Com%1").arg(FComport.load()) : fDevicePath;
}
