#include "app/DecodeLines.h"
#include "app/RecordParser.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/CliInput.h"
#include "cli/DecodeFrames.h"
#include "cli/HexArg.h"
#include "framework/Credentials.h"
#include "framework/ShownText.h"
#include "link/AesBlock.h"
#include "link/LinkReceiver.h"

// kv2907 decode [FILE] [--link-key HEX]: what a device sent (a raw capture), as text channels,
// records and blobs, and on the framed side the banner and the device's frames (decrypted with
// the link key, by default the credentials' DeviceLinkKey). Every byte goes to the link's banner
// detector first, as the terminal window offers it with the link active. The input is decoded as
// it is read, in bounded memory, however long it is.
int CmdDecode(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--link-key", "HEX"}}, {"FILE"}, 0);
    const QString fileName = a.At(0);
    const QString keyText = a.Value("--link-key");
    const TAesKey key = keyText.isEmpty() ? AesKeyFromBytes(TCredentials().ReadKey128(Secrets::DeviceLinkKey))
                                          : KeyArgument(keyText);

    // What the device sent is shown with its control characters escaped.
    const auto print = [&io](const QString& line) { io.PrintLine(ShownText(line)); };
    TDecodeLines lines(print);
    TRecordParser parser(lines);
    TDecodeFrames frames(print, parser);
    TLinkReceiver link(frames, key);
    ForEachInputPiece(fileName, io, [&](const QByteArray& piece) {
        for (char c : piece) {
            const auto b = static_cast<uint8_t>(c);
            if (link.TextByte(b))
                parser.ParseByte(b);
        }
    });
    lines.Finish();
    return kExitOk;
}
