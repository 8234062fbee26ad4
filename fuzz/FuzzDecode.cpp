// `kv2907 decode` end to end, as the companion runs it on a capture read from standard input:
// the link's banner detector and frames, text handed back, the record parser, and the lines
// printed. The capture comes from FuzzFrames, so frames under the link key are easy to reach.

#include "FuzzEnv.h"
#include "FuzzFrames.h"
#include "cli/Cli.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray capture = FuzzFrames::StreamFromInput(data, size);
    QByteArray out;
    QByteArray err;
    QBuffer in(&capture);
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    in.open(QIODevice::ReadOnly);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const TCliIo io{&in, &outBuffer, &errBuffer};
    const int rc = RunCli({QStringLiteral("decode"), QStringLiteral("--link-key"),
                           QString::fromLatin1(FuzzFrames::LinkKey().toHex())},
                          io);
    FuzzEnv::Require(rc == kExitOk && err.isEmpty(), "every capture decodes");
    static const char* const kKinds[] = {"mon ",      "term ",  "rec ",   "csErr ",   "blob ",
                                         "blob-bad ", "banner", "frame ", "frame-bad"};
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        bool known = false;
        for (const char* kind : kKinds)
            known = known || line.startsWith(kind);
        FuzzEnv::Require(known, "every line one of the decoder's kinds");
    }
    return 0;
}
