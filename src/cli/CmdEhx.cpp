#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "framework/KvError.h"
#include "link/EhxHeader.h"
#include "link/HexImage.h"

#include <QSaveFile>

namespace {

// Writes the image, replacing path only once the whole image is on disk.
void WriteImage(const QString& path, const QByteArray& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit())
        RaiseError(QStringLiteral("Cannot write image %1: %2").arg(path, file.errorString()));
}

} // namespace

// kv2907 ehx FILE [--image-out PATH]: the header fields of a firmware file, "--", then the lines
// the loader publishes; --image-out writes the loaded image.
int CmdEhx(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--image-out", "PATH"}}, {"FILE"}, 1);
    const QString fileName = a.At(0);
    const QString imageOut = a.Value("--image-out");

    const TEhxHeader header = ReadEhxHeader(fileName);
    io.PrintLine(QStringLiteral("FWID=") + header.FWID);
    io.PrintLine(QStringLiteral("HWID=") + header.HWID);
    io.PrintLine(QStringLiteral("shortdesc=") + header.shortdesc);
    QString longdesc = header.longdesc;
    io.PrintLine(QStringLiteral("longdesc=") +
                 longdesc.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n")));
    io.PrintLine(QStringLiteral("--"));

    THexImage image;
    LoadHexImage(fileName, image, [&](const QString& text, uint32_t) { io.PrintLine(text); });
    if (!imageOut.isEmpty())
        WriteImage(imageOut, image.HexImg);
    return kExitOk;
}
