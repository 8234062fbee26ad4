/*
 * Turns the kv2907sim command line into TSimOptions, stopping at the first bad argument with
 * RaiseError. ParseSimOptions walks the arguments once, and options that take a value advance the
 * shared index through Value. An argument this file does not know is offered to ParseSimBootOption
 * with the same index before it counts as unknown. A repeated option overwrites its earlier value.
 */
#include "SimOptions.h"

#include "framework/KvError.h"

namespace {

// Advances i past the value so the caller's loop skips it. Raises when the option is the last
// argument.
QString Value(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        RaiseError(args.at(i) + QStringLiteral(" needs a value"));
    return args.at(++i);
}

// toInt fails on text that is not a whole number, such as "1.5", and on values out of int range.
// Both are reported the same way as a value below min.
int Number(const QString& option, const QString& text, int min)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min)
        RaiseError(QStringLiteral("%1 needs a whole number of at least %2, not \"%3\"")
                       .arg(option)
                       .arg(min)
                       .arg(text));
    return v;
}

} // namespace

// Lists the options this file parses. The boot options' usage is appended by the caller.
QString SimUsage()
{
    return QStringLiteral(
        "usage: kv2907sim [--baud N] [--rate N] [--count N] [--hwid ID] [--play FILE] [--link PATH]\n"
        "                 [--cred FILE] [--report]\n"
        "A simulated KV2907-V4 on a pseudo-terminal; prints the device path as its first line.\n"
        "The device powers up when a host opens that path.\n"
        "  --baud N     line rate (default 115200, 10 bits a byte)\n"
        "  --rate N     records a second (default 10; 0 sends none)\n"
        "  --count N    stop after N records (default: never)\n"
        "  --hwid ID    hardware id of the HWID_ record (default 2907A1B2C3D4E5F6)\n"
        "  --play FILE  send the bytes of FILE instead of generated output\n"
        "  --link PATH  also make a symbolic link PATH to the device end\n"
        "  --cred FILE  take DeviceKeysKey from this credentials file ([Keys], owner-only)\n"
        "  --report     print each text line, record and blob on stdout once it is sent\n"
        "  --miss-resets N  the first N reboot commands go unheard (a device still powering up)\n"
        "stderr: KEYBLOCK ok n=<n> data=<hex> | KEYBLOCK bad-crc, RESTART, RESTART missed, DONE, and on "
        "SIGUSR1 and\n"
        "exit: STATS sent=<bytes> dropped=<bytes> records=<n>\n");
}

TSimOptions ParseSimOptions(const QStringList& args)
{
    TSimOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--baud")) {
            // A baud below 10 is refused, so the line rate in bytes per second is at least 1.
            o.baud = Number(a, Value(args, i), 10);
        } else if (a == QLatin1String("--rate")) {
            bool ok = false;
            // Fractions are accepted: 0.5 sends a record every two seconds, and 0 turns generation
            // off.
            o.rate = Value(args, i).toDouble(&ok);
            if (!ok || o.rate < 0 || o.rate > 10000)
                RaiseError(QStringLiteral("--rate needs a number from 0 to 10000"));
        } else if (a == QLatin1String("--count")) {
            o.count = Number(a, Value(args, i), 0);
        } else if (a == QLatin1String("--hwid")) {
            o.hwid = Value(args, i).toLatin1();
            // Refuses space, control characters, bytes above 126 and "|", the character
            // EntryRecord uses as its field delimiter.
            for (char c : o.hwid)
                if (c < 33 || c > 126 || c == '|')
                    RaiseError(QStringLiteral("--hwid takes printable characters other than \"|\""));
            // Checked after the character loop, so an empty value reaches this error.
            if (o.hwid.isEmpty() || o.hwid.size() > 64)
                RaiseError(QStringLiteral("--hwid takes 1 to 64 characters"));
        } else if (a == QLatin1String("--play")) {
            o.play = Value(args, i);
        } else if (a == QLatin1String("--link")) {
            o.link = Value(args, i);
        } else if (a == QLatin1String("--cred")) {
            o.cred = Value(args, i);
        } else if (a == QLatin1String("--report")) {
            o.report = true;
        } else if (a == QLatin1String("--miss-resets")) {
            o.missResets = Number(a, Value(args, i), 0);
        } else if (!ParseSimBootOption(args, i, o.boot)) {
            RaiseError(QStringLiteral("unknown argument \"%1\"").arg(a));
        }
    }
    return o;
}
