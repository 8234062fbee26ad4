// The device link's receiver: banner detection, the stray bytes before a frame, the sync bytes,
// the length field and the block area, under the fixed link key. The stream comes from
// FuzzFrames, so valid frames are as easy to reach as broken ones.

#include "FuzzEnv.h"
#include "FuzzFrames.h"
#include "link/LinkCodes.h"
#include "link/LinkReceiver.h"

namespace {

class TCheckingEvents : public TLinkEvents
{
public:
    TLinkReceiver* rx = nullptr;
    int frames = 0;

    void LinkBanner() override { FuzzEnv::Require(rx->RxState() == 1, "banner leaves the receiver waiting"); }
    void LinkFrame(const QByteArray& payload) override
    {
        ++frames;
        // The block area less its checksum: 12 bytes more than a multiple of 16.
        FuzzEnv::Require(payload.size() % 16 == 12, "payload is the block area less four bytes");
        (void)DeviceCodeName(static_cast<uint8_t>(payload.at(0)));
    }
    void LinkFrameBad() override {}
    void LinkTextAgain(uint8_t) override
    {
        FuzzEnv::Require(rx->RxState() == 1, "text again only while waiting for a frame");
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TAesKey key = AesKeyFromBytes(FuzzFrames::LinkKey());
    TCheckingEvents events;
    TLinkReceiver rx(events, key);
    events.rx = &rx;
    const QByteArray stream = FuzzFrames::StreamFromInput(data, size);
    for (char c : stream) {
        const int state = rx.RxByte(static_cast<uint8_t>(c));
        FuzzEnv::Require(state >= 0 && state <= 5, "a known receive state");
        FuzzEnv::Require(state == rx.RxState(), "RxByte returns the state after the byte");
    }
    // A whole frame the receiver meets while it waits for one is always taken.
    if (rx.RxState() == 1) {
        const int before = events.frames;
        for (char c : FuzzFrames::DeviceFrame(QByteArray(1, static_cast<char>(kDevReady))))
            rx.RxByte(static_cast<uint8_t>(c));
        FuzzEnv::Require(events.frames == before + 1 && rx.RxState() == 1, "a valid frame after waiting");
    }
    return 0;
}
