#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "framework/SaveRegularFile.h"
#include "framework/ShownText.h"
#include "framework/TextFileCodec.h"
#include "link/EhxFile.h"
#include "link/EhxHeader.h"
#include "link/HexImage.h"

// kv2907 ehx FILE [--image-out PATH]: the header fields of a firmware file, "--", then the lines
// the loader publishes; --image-out writes the loaded image to a regular file or a new path. FILE
// is read once, so a pipe (/dev/stdin) serves too; one that brings nothing for a while is an
// error. The file's text is shown with its control characters escaped.
int CmdEhx(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--image-out", "PATH"}}, {"FILE"}, 1);
    const QString fileName = a.At(0);
    const QString imageOut = a.Value("--image-out");

    const QString text = DecodeTextFile(ReadEhxBytes(fileName, false));
    const TEhxHeader header = ParseEhxHeader(EhxHeaderLines(text));
    io.PrintLine(QStringLiteral("FWID=") + ShownText(header.FWID));
    io.PrintLine(QStringLiteral("HWID=") + ShownText(header.HWID));
    io.PrintLine(QStringLiteral("shortdesc=") + ShownText(header.shortdesc));
    io.PrintLine(QStringLiteral("longdesc=") + ShownText(header.longdesc));
    io.PrintLine(QStringLiteral("--"));

    THexImage image;
    LoadHexText(text, image, [&](const QString& line, uint32_t) { io.PrintLine(ShownText(line)); });
    if (!imageOut.isEmpty())
        SaveRegularFile(imageOut, image.HexImg, QStringLiteral("image"));
    return kExitOk;
}
