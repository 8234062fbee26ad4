/*
 * Implements the receiver's byte-by-byte state machine. RxByte slides each byte through the banner
 * window, then advances the frame states. CompleteFrame decrypts a full block area, checks its
 * trailing CRC-32 and reports the result through TLinkEvents.
 */
#include "link/LinkReceiver.h"

#include "link/Crc32.h"
#include "link/LinkCodes.h"

#include <span>

TLinkReceiver::TLinkReceiver(TLinkEvents& events, const TAesKey& key) : fEvents(events), fKey(key) {}

int TLinkReceiver::RxByte(uint8_t b)
{
    mondet.append(static_cast<char>(b));
    if (mondet.size() > kLinkBanner.size())
        mondet.remove(0, mondet.size() - kLinkBanner.size());
    if (mondet == kLinkBanner) {
        // From the state change on, the link's thread owns the receiver: nothing of it is touched
        // here after that.
        mondet.clear();
        SetState(1);
        fEvents.LinkBanner();
        return 1;
    }

    int state = RxState();
    // Any byte outside state 1 rearms the stray allowance, so after each frame three non-sync
    // bytes are ignored and the fourth returns to text mode.
    if (state != 1)
        RxCntOut = kStrayBytes;
    switch (state) {
    case 1:
        if (b == kFrameSync1) {
            SetState(2);
        } else if (RxCntOut > 0) {
            --RxCntOut;
        } else {
            fEvents.LinkTextAgain(b);
            SetState(0);
        }
        break;
    case 2:
        if (b == kFrameSync2)
            SetState(3);
        break;
    case 3:
        RxLen = b;
        SetState(4);
        break;
    case 4:
        RxLen = RxLen * 256 + b;
        if (RxLen == 0) {
            // No block area: nothing to receive or check.
            SetState(1);
            break;
        }
        RxInx = 0;
        // Rounds up to whole AES blocks: a length of 20 gives (20+15)/16*16 = 32 bytes to collect.
        RxBufSze = (RxLen + 15) / 16 * 16;
        RxBuf = QByteArray(RxBufSze, '\0');
        SetState(5);
        break;
    case 5:
        RxBuf[RxInx++] = static_cast<char>(b);
        if (RxInx == RxBufSze)
            CompleteFrame();
        break;
    default:
        break;
    }
    return RxState();
}

void TLinkReceiver::CompleteFrame()
{
    // Waiting for the next frame whatever handling the payload does, also when it raises.
    struct TToState1
    {
        TLinkReceiver& rx;
        ~TToState1() { rx.SetState(1); }
    } toState1{*this};

    auto* bytes = reinterpret_cast<uint8_t*>(RxBuf.data());
    for (int k = 0; k < RxBufSze; k += 16)
        AesDecrypt(std::span<uint8_t, 16>(bytes + k, 16), fKey);
    // The CRC sits in the last four bytes of the block area, so n, and the payload handed on,
    // include any zero fill that precedes it.
    const int n = RxBufSze - 4;
    const uint32_t stored = static_cast<uint32_t>(bytes[n]) | (static_cast<uint32_t>(bytes[n + 1]) << 8) |
                            (static_cast<uint32_t>(bytes[n + 2]) << 16) |
                            (static_cast<uint32_t>(bytes[n + 3]) << 24);
    if (Crc32(QByteArrayView(RxBuf).first(n)) != stored) {
        fEvents.LinkFrameBad();
        return;
    }
    RxBuf.truncate(n);
    fEvents.LinkFrame(RxBuf);
}
