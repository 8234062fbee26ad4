#include "CliCommand.h"
#include "DecodeLines.h"
#include "KvError.h"
#include "RecordParser.h"

#include <QFile>

namespace {

QByteArray ReadInput(const QStringList& args, const TCliIo& io)
{
    if (args.isEmpty())
        return io.in->readAll();
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("cannot read %1: %2").arg(args.first(), file.errorString()));
    return file.readAll();
}

} // namespace

// kv2907 decode [FILE]: what a device sent (a raw capture), as text channels, records and blobs.
int CmdDecode(const QStringList& args, const TCliIo& io)
{
    if (args.size() > 1)
        throw TUsageError{QStringLiteral("one capture file at most")};
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("--")))
        throw TUsageError{QStringLiteral("unknown option %1").arg(args.first())};

    const QByteArray capture = ReadInput(args, io);
    TDecodeLines lines([&io](const QString& line) { io.PrintLine(line); });
    TRecordParser parser(lines);
    parser.Parse(capture);
    lines.Finish();
    return kExitOk;
}
