#pragma once

#include "link/AesBlock.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>

// What the receiver finds in the byte stream.
class TLinkEvents
{
public:
    virtual ~TLinkEvents() = default;

    // The banner has passed; the receiver waits for a frame (state 1).
    virtual void LinkBanner() = 0;
    // A frame whose checksum holds: its payload (the block area without the checksum). The
    // receiver goes to state 1 afterwards, also when this raises.
    virtual void LinkFrame(const QByteArray& payload) = 0;
    // A frame whose checksum does not hold; it is dropped.
    virtual void LinkFrameBad() = 0;
    // The stray byte that ended framed mode; it is text. Called before the state turns 0, so
    // whoever reads the port next finds it handed on first.
    virtual void LinkTextAgain(uint8_t b) = 0;
};

// The device link's receiver: the banner detector over the last 15 bytes and the frame states.
//
//   0  text mode: bytes belong to the text side (only the banner is looked for)
//   1  waiting for $08; up to three other bytes are ignored, the fourth means text mode again
//   2  waiting for $0C; other bytes are ignored
//   3  length, high byte
//   4  length, low byte; a length of 0 drops the frame (state 1)
//   5  block area: the length rounded up to 16 bytes, decrypted and checked when complete
//
// A device frame's block area holds the payload followed by the standard CRC-32 of the payload
// (little-endian) in its last four bytes.
//
// Threads: RxByte runs on one thread at a time: the text side's reader while the state is 0, the
// link's own thread otherwise. The state is atomic, so the reader that takes over sees what the
// other one left.
class TLinkReceiver
{
public:
    static constexpr int kStrayBytes = 3;

    TLinkReceiver(TLinkEvents& events, const TAesKey& key);

    // Feeds one byte; returns the state after it (0 = the byte is text).
    int RxByte(uint8_t b);

    int RxState() const { return fRxState.load(std::memory_order_acquire); }

    // Feeds one byte of a stream the link shares with a text side; true when the byte is text:
    // it came in text mode and did not complete the banner. (In framed mode the link hands text
    // back through LinkTextAgain instead.)
    bool TextByte(uint8_t b)
    {
        const bool textMode = RxState() == 0;
        return RxByte(b) == 0 && textMode;
    }

    // Back to text mode, forgetting a frame in progress.
    void ToTextMode() { SetState(0); }

private:
    void SetState(int state) { fRxState.store(state, std::memory_order_release); }
    void CompleteFrame();

    TLinkEvents& fEvents;
    const TAesKey fKey;
    std::atomic<int> fRxState{0};
    int32_t RxLen = 0;    // length field of the frame being received
    int32_t RxInx = 0;    // bytes of the block area received so far
    int32_t RxBufSze = 0; // size of the block area
    int32_t RxCntOut = 0; // stray bytes still tolerated before the next frame
    QByteArray RxBuf;     // block area; after decryption and check, the payload
    QByteArray mondet;    // the last (at most 15) bytes, for the banner
};
