/*
 * Parses the bootloader's command-line options into a TSimBootOptions and supplies their usage
 * text. ParseSimBootOption looks only at args[i]; when that option takes a value, Value moves i
 * onto it, so the caller's loop goes on after both. Numbers pass through Number, which checks the
 * range and raises KvError on a bad value.
 */
#include "SimBootOptions.h"

#include "framework/KvError.h"

namespace {

// Raises when the option is the last argument. Otherwise it advances i to the value and returns
// it.
QString Value(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        RaiseError(args.at(i) + QStringLiteral(" needs a value"));
    return args.at(++i);
}

// Reads decimal, or hex after a case-insensitive "0x" or after "$". For example, "$1FE00" and
// "0x1fe00" both give 130560. Text that does not parse, or a value outside min..max, raises an
// error that names the option and quotes the text as given.
int64_t Number(const QString& option, const QString& text, int64_t min, int64_t max)
{
    bool ok = false;
    // Addresses may be given in hex with a 0x or $ prefix.
    int64_t v = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = text.mid(2).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1Char('$')))
        v = text.mid(1).toLongLong(&ok, 16);
    else
        v = text.toLongLong(&ok);
    if (!ok || v < min || v > max)
        RaiseError(QStringLiteral("%1 needs a number from %2 to %3, not \"%4\"")
                       .arg(option)
                       .arg(min)
                       .arg(max)
                       .arg(text));
    return v;
}

} // namespace

bool ParseSimBootOption(const QStringList& args, qsizetype& i, TSimBootOptions& o)
{
    const QString& a = args.at(i);
    if (a == QLatin1String("--boot")) {
        o.boot = true;
    } else if (a == QLatin1String("--image-out")) {
        o.imageOut = Value(args, i);
    } else if (a == QLatin1String("--corrupt-every")) {
        o.corruptEvery = static_cast<int>(Number(a, Value(args, i), 0, 1000000));
    } else if (a == QLatin1String("--error-at")) {
        o.errorAt = Number(a, Value(args, i), 0, 0xFFFFFFFF);
    } else if (a == QLatin1String("--reboot-at")) {
        o.rebootAt = Number(a, Value(args, i), 0, 0xFFFFFFFF);
    } else if (a == QLatin1String("--stray")) {
        o.stray = static_cast<int>(Number(a, Value(args, i), 0, 1000));
    } else if (a == QLatin1String("--boot-wait")) {
        o.bootWaitMs = static_cast<int>(Number(a, Value(args, i), 0, 3600000));
    } else if (a == QLatin1String("--app-after")) {
        o.appAfter = static_cast<int>(Number(a, Value(args, i), 0, 1000000));
    } else if (a == QLatin1String("--link-key")) {
        // The option's text is kept as given. A bad key raises before parsing goes on.
        o.linkKey = Value(args, i);
        const QByteArray key = QByteArray::fromHex(o.linkKey.toLatin1());
        // fromHex skips characters that are not hex digits, so the round trip through toHex is
        // what rejects stray characters and odd digit counts. Only exactly 32 hex digits, in
        // either case, pass.
        if (key.size() != 16 || key.toHex().compare(o.linkKey.toLatin1(), Qt::CaseInsensitive) != 0)
            RaiseError(QStringLiteral("--link-key takes 32 hex digits"));
    } else {
        // i is left unchanged, so the caller can try the option against its other option sets.
        return false;
    }
    return true;
}

QString SimBootUsage()
{
    return QStringLiteral(
        "Bootloader (entered after \"|Res|\", or at start with --boot; it writes the banner and speaks\n"
        "the framed link; without ConnectAck it runs the application):\n"
        "  --boot              start in the bootloader\n"
        "  --image-out PATH    write the 130560-byte flash image on exit and when a download ends\n"
        "  --corrupt-every N   spoil the checksum of every N-th frame sent\n"
        "  --error-at ADDR     answer the block at ADDR with Error, then Ready (once)\n"
        "  --reboot-at ADDR    restart with the banner when the block at ADDR arrives (once)\n"
        "  --stray N           N stray bytes before each frame sent\n"
        "  --boot-wait MS      wait this long for ConnectAck (default 500)\n"
        "  --app-after N       run the application after N Idles in a row (default: stay)\n"
        "  --link-key HEX      DeviceLinkKey (default: from --cred, else the built-in one)\n"
        "stderr: BOOT banner | connected | write <addr> | error <addr> | reboot <addr> | bad-frame |\n"
        "download-end blocks=<n> | app | resend\n");
}
