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
    QString fileName;
    QString imageOut;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--image-out")) {
            if (++i >= args.size())
                throw TUsageError{QStringLiteral("--image-out needs a path")};
            imageOut = args.at(i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            throw TUsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
        } else if (fileName.isEmpty()) {
            fileName = arg;
        } else {
            throw TUsageError{QStringLiteral("too many arguments")};
        }
    }
    if (fileName.isEmpty())
        throw TUsageError{QStringLiteral("FILE is missing")};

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
