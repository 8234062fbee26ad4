// DecompressStream on any bytes: corrupt, truncated and oversized zlib streams fail with the
// stream left as it was; what inflates compresses and inflates back to itself.

#include "FuzzEnv.h"
#include "framework/KvError.h"
#include "framework/ZStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A cap far below the default keeps the fuzzer's memory small; the bound's path is the same.
    constexpr qsizetype kCap = 1024 * 1024;
    const QByteArray input = FuzzEnv::Bytes(data, size);
    QByteArray stream = input;
    try {
        DecompressStream(stream, kCap);
    } catch (const KvError&) {
        FuzzEnv::Require(stream == input, "a failure leaves the stream as it was");
        return 0;
    }
    FuzzEnv::Require(stream.size() <= kCap, "never beyond the cap");
    QByteArray again = stream;
    CompressStream(again);
    DecompressStream(again, kCap);
    FuzzEnv::Require(again == stream, "compress and decompress round trip");
    return 0;
}
