#pragma once

#include "serial/PortBackend.h"
#include "serial/PortIdentity.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class TReconnectWatcher;
class TRxReader;
class TRxRing;
struct TPortEntry;

// Which of the three controls the owner has. The port object holds their state (list entries,
// selection, button) without any widget; a window binds real controls to the properties below
// and calls PortDropDown, PortChange, BaudChange and ConnectClick from the controls' events.
struct TComportControls
{
    bool ConnectButton = false;
    bool PortList = false;
    bool BaudList = false;
};

// One serial port and the controls by which the user chooses it. Settings live in section
// "Comport" + the object's id: "Port", "Baud" and "Open".
//
// Use: construct, connect to the signals, then call Start, which restores the stored choice and
// opens the stored port when "Open" was stored.
//
// Receiving: while the port is open a reader thread drains the system's queue into a ring of
// kRxRingBytes as soon as bytes arrive; Read takes one byte from that ring and never waits. An
// overflow of the ring is counted (RxLostCnt) and reported once per episode as a red line on the
// bus.
//
// Threads: the object lives on its owner's thread (the window thread). The controls state
// changes only there, and every signal is emitted there: a port that goes away, or that cannot
// be written, is closed at once by the Read or Write that finds out, on whatever thread that is,
// and the rest (button up, "Open" = false, the change notice) is posted to the owner's thread.
// The device link decides which thread reads at a time. fPortLock (a shared lock, owned by this
// object) keeps the open device alive while a read, write or pin operation uses it: those take it
// shared, opening and closing take it exclusively. It is never held while a signal is emitted or
// a message box is shown. fRxNoticeLock is taken by the reader thread (which never holds
// fPortLock) around the data notice, and by SetOnRxData; the two locks never nest. The reader
// thread may also take the bus's locks, holding neither.
class TComport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList portItems READ PortItems NOTIFY portItemsChanged)
    Q_PROPERTY(int portIndex READ PortIndex NOTIFY portIndexChanged)
    Q_PROPERTY(int baudIndex READ BaudIndex NOTIFY baudIndexChanged)
    Q_PROPERTY(bool connectDown READ ConnectDown NOTIFY connectDownChanged)
    Q_PROPERTY(QStringList portToolTips READ PortToolTips NOTIFY portItemsChanged)
    Q_PROPERTY(bool waiting READ Waiting NOTIFY waitingChanged)

public:
    static constexpr int kRxRingBytes = 1 << 20;
    static constexpr int kDefaultBaud = 9600;

    explicit TComport(char aID, TComportControls controls = {}, TPortOpener opener = {},
                      QObject* parent = nullptr);
    ~TComport() override; // closes an open port without a notice
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    // The rate list, in its order.
    static const QStringList& BaudRates();

    // Restores the stored choice (LoadSettings) and applies it (ApplyConnect). Call once, after
    // connecting to the signals, on the owner's thread.
    void Start();

    bool Connect(int Com, int Baud, int Bits, char Parity);
    // As Connect, for a device path instead of a port number (the port number is then 0).
    bool ConnectDevice(const QString& path, int Baud, int Bits, char Parity);
    bool Disconnect();
    bool ComPortIsOpen() const;
    // 0 free, 1 in use, 2 absent, 3 anything else.
    int ProbePort(int n) const;

    // One byte, without waiting; false when none is there or the port is closed.
    bool Read(uint8_t& RxChar);
    bool Read(char& RxChar);
    // Up to max bytes at once, without waiting: the count read, 0 when none is there or the port
    // is closed. Like Read, it finds out that the device went away.
    qint64 ReadBlock(char* buf, qint64 max);
    // Writes all of s. True also on a closed port (nothing written). When the device refuses
    // more than 10 attempts, shows "Fatal: Cannot write sio", closes the port and returns false.
    bool Write(const QByteArray& s);
    bool Write(uint8_t a);
    void PurgeBuffers(bool inBuf, bool outBuf);

    bool SetDtrPin(bool onOff);
    bool SetRTSpin(bool onOff);
    bool SetResetPin(bool HiLo); // the device's reset line follows RTS
    bool SetNMIPin(bool HiLo);   // the device's NMI line is the inverse of DTR
    uint32_t GetPinStates();     // MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON
    int GetCurrentComport() const { return FComport.load(); }
    int GetCurrentBaudrate() const { return FbaudRate.load(); }
    // Rate 115200 / n nearest to bd, in place; false for a closed port or a rate of 0 or less.
    bool ChangeBaudRate(int bd);

    // Why the last open failed, for the user: the system's error text, the device path and what
    // to do (PortOpenFailure); empty after a successful open.
    QString OpenError() const;

    // Reconnecting: while on, a port whose device goes away is closed (change notice (0, 0)) but
    // the wish to be connected stays (button down, "Open" stored true); the object waits for the
    // same device (TPortIdentity::SameDevice) and reopens it as soon as it is back, never
    // another. Off for a new object; LoadSettings of an object with a connect button takes
    // "Reconnect" (default true). Disconnect, Connect and the controls end a wait.
    void SetReconnect(bool on) { fReconnect = on; }
    bool Reconnect() const { return fReconnect.load(); }
    bool Waiting() const { return fWaiting.load(); }
    // "  Waiting for Com<n> …" while waiting (the status panel's text), else empty.
    QString WaitingText() const;

    // Control logic (owner's thread).
    void LoadSettings();
    void ApplyConnect();
    void PortDropDown();
    void PortChange(int index);
    void BaudChange(int index);
    void ConnectClick(bool down);
    const QStringList& PortItems() const { return fPortItems; }
    // What the system says of each entry's device (TPortIdentity::Describe), in the order of
    // PortItems; empty for "<none>". The window shows it as the entry's tooltip.
    const QStringList& PortToolTips() const { return fPortToolTips; }
    int PortIndex() const { return fPortIndex; }
    int BaudIndex() const { return fBaudIndex; }
    bool ConnectDown() const { return fConnectDown; }
    int Baudrate() const { return fBaudrate; } // rate chosen in the rate list, used at the next open

    // Runs on the port's reader thread each time received bytes are ready for Read, and once when
    // the device goes away, so a reader can wake at once instead of polling. One listener (the device monitor
    // thread). Set or clear it from any thread; once SetOnRxData has returned, the previous notice is not
    // running and is not called again. The notice must not open or close the port.
    void SetOnRxData(std::function<void()> notice);

    QString Section() const;
    uint64_t RxLostCnt() const; // bytes lost to ring overflows while this port is open
    uint32_t RxCnt() const { return fRxCnt.load(std::memory_order_relaxed); } // up to 65535
    uint32_t TxCnt() const { return fTxCnt.load(std::memory_order_relaxed); } // up to 65535
    bool RTSpinIsSet() const { return fRTSpinIsSet.load(); }                  // last level written to RTS
    bool DtrpinIsSet() const { return fDtrpinIsSet.load(); }                  // last level written to DTR

signals:
    // The change notice: port number and rate after every open and close (0 = closed).
    void ComportChange(int Comport, int Baud);
    void portItemsChanged();
    void portIndexChanged();
    void baudIndexChanged();
    void connectDownChanged();
    void waitingChanged();

private:
    // Forgets the last connection's state and closes an open port before a new open.
    void PrepareConnect(int Bits, char Parity);
    bool Open(const QString& path, int com, int baud, const QString& portDir);
    bool Reopen(const TPortEntry& port, int com, int baud, const QString& portDir);
    void StartWaiting(const TPortIdentity& wanted, int com, int baud, const QString& portDir);
    void StopWaiting();
    void SetWaiting(bool on);
    void NotifyWaiting(); // waitingChanged on the owner's thread
    void ClosePort();     // caller holds fPortLock exclusively
    void CloseAfterFault(bool vanished, uint64_t generation);
    void ButtonUpAfterFault();
    void FireChange(int com, int baud);
    void SetPortItems(const QStringList& items, const QStringList& toolTips);
    void SetPortIndex(int index);
    void SetBaudIndex(int index);
    void SetConnectDown(bool down);
    void RxDataArrived();
    bool SetLine(TModemLine line, bool on);
    QString PortName() const;

    const char fID;
    const TComportControls fControls;
    TPortOpener fOpener;
    std::mutex fRxNoticeLock; // guards fOnRxData and is held while it runs
    std::function<void()> fOnRxData;

    // Controls state: owner's thread only.
    QStringList fPortItems;
    QStringList fPortToolTips;
    int fPortIndex = -1;
    int fBaudIndex = -1;
    bool fConnectDown = false;
    int fBaudrate = kDefaultBaud;

    std::atomic<uint32_t> fRxCnt{0};
    std::atomic<uint32_t> fTxCnt{0};
    std::atomic<bool> fRTSpinIsSet{false};
    std::atomic<bool> fDtrpinIsSet{false};

    mutable std::shared_mutex fPortLock;
    std::unique_ptr<TPortBackend> fPort; // the open device, or none
    std::unique_ptr<TRxRing> fRing;      // made at the first open, kept
    std::unique_ptr<TRxReader> fReader;  // runs while the port is open
    uint64_t fGeneration = 0;            // counts opens, so a late fault never closes a newer port
    TPortIdentity fIdentity;             // of the open port's device, read as it opened
    QString fIdentityDir;                // the port folder it was opened from
    QString fOpenError;
    QString fDevicePath;
    std::atomic<int> FbaudRate{0};
    std::atomic<int> FComport{0};
    int FBits = 8;
    char FParity = 'N';

    // Reconnecting. fWatchLock (owned here) guards fWatcher and fWaitName; it is taken alone, never
    // with fPortLock, and never held while a watcher is stopped (which waits for its thread, which
    // may be opening the port). The watcher's thread reopens the port itself (Open), so a reopen
    // needs no event loop; the notices it causes are posted to the owner's thread.
    std::atomic<bool> fReconnect{false};
    std::atomic<bool> fWaiting{false};
    mutable std::mutex fWatchLock;
    std::unique_ptr<TReconnectWatcher> fWatcher;
    QString fWaitName;
};
