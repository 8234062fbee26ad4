#include "app/DecodeLines.h"
#include "app/RecordParser.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/DecodeFrames.h"
#include "cli/HexArg.h"
#include "framework/Credentials.h"
#include "framework/KvError.h"
#include "link/AesBlock.h"
#include "link/LinkReceiver.h"

#include <QFile>

namespace {

QByteArray ReadInput(const QString& fileName, const TCliIo& io)
{
    if (fileName.isEmpty())
        return io.in->readAll();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    return file.readAll();
}

} // namespace

// kv2907 decode [FILE] [--link-key HEX]: what a device sent (a raw capture), as text channels,
// records and blobs, and on the framed side the banner and the device's frames (decrypted with
// the link key, by default the credentials' DeviceLinkKey). Every byte goes to the link's banner
// detector first, as the terminal window offers it with the link active.
int CmdDecode(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--link-key", "HEX"}}, {"FILE"}, 0);
    const QString fileName = a.At(0);
    const QString keyText = a.Value("--link-key");
    const TAesKey key = keyText.isEmpty() ? AesKeyFromBytes(TCredentials().ReadKey128(Secrets::DeviceLinkKey))
                                          : KeyArgument(keyText);

    const QByteArray capture = ReadInput(fileName, io);
    TDecodeLines lines([&io](const QString& line) { io.PrintLine(line); });
    TRecordParser parser(lines);
    TDecodeFrames frames([&io](const QString& line) { io.PrintLine(line); }, parser);
    TLinkReceiver link(frames, key);
    for (char c : capture) {
        const auto b = static_cast<uint8_t>(c);
        if (link.TextByte(b))
            parser.ParseByte(b);
    }
    lines.Finish();
    return kExitOk;
}
