/*
 * Dispatches the companion's command line. RunCli wraps RunParsed, which answers --version and
 * --help itself, finds the named command in CliCommands(), answers that command's own --help,
 * takes --settings and reports the credentials notice before running it. A TUsageError from a
 * command prints its message and usage line and gives exit 2. A KvError gives exit 1. An unknown
 * or missing command prints the full usage to standard error, with exit 2.
 */
#include "cli/Cli.h"

#include "VersionTable.h"
#include "cli/CliCommand.h"
#include "framework/Credentials.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"

namespace {

// The text ends with a newline. Callers passing it to Error chop it off, because Error adds its
// own.
QString Usage()
{
    QString text =
        QStringLiteral("usage: kv2907 [--version | --help] <command> [arguments] [--settings FILE]\n"
                       "\ncommands:\n");
    for (const TCliCommand& cmd : CliCommands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QString::fromLatin1(cmd.name), QString::fromLatin1(cmd.synopsis),
                         QString::fromLatin1(cmd.summary));
    text += QStringLiteral("\n--settings FILE: use FILE and the credentials and data beside it, as the "
                           "tool would if it were FILE without \".ini\".\n");
    return text;
}

// Whether args ask for the subcommand's own usage ("--help" or "-h" before any "--").
bool AsksForHelp(const QStringList& args)
{
    // Stopping at "--" lets a "--help" meant as a positional argument reach the command untouched.
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return true;
    }
    return false;
}

// Takes "--settings FILE" (before any "--") out of args; false when FILE is missing.
bool TakeSettingsOption(QStringList& args)
{
    // Only the first "--settings" counts. One after "--" is left for the command: for "a --
    // --settings x", end is 1 and at is 2, so args stay as they are.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    const qsizetype at = args.indexOf(QStringLiteral("--settings"));
    if (at < 0 || (end >= 0 && at > end))
        return true;
    if (at + 1 >= args.size())
        return false;
    QString file = args.at(at + 1);
    // A ".ini" ending in any case is dropped, so "cfg.INI" and "cfg" give the same program path.
    if (file.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        file.chop(4);
    SetProgramPath(file);
    // The option and its file are both removed, so the command's own parser never sees them.
    args.remove(at, 2);
    return true;
}

int RunParsed(const QStringList& argsIn, const TCliIo& io)
{
    QStringList args = argsIn;
    if (args.isEmpty()) {
        io.Error(Usage().chopped(1));
        return kExitUsage;
    }
    // Only the first argument can be --version or --help here; later ones belong to a command.
    const QString first = args.takeFirst();
    if (first == QLatin1String("--version")) {
        io.PrintLine(QStringLiteral("kv2907 ") + QStringLiteral(KV_VERSION_STRING));
        return kExitOk;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        io.Print(Usage());
        return kExitOk;
    }
    for (const TCliCommand& cmd : CliCommands()) {
        if (first != QLatin1String(cmd.name))
            continue;
        const QString usage = QStringLiteral("usage: kv2907 %1 %2")
                                  .arg(QString::fromLatin1(cmd.name), QString::fromLatin1(cmd.synopsis));
        // Help is checked before --settings is taken, so "--help" still works when "--settings"
        // lacks its file.
        if (AsksForHelp(args)) {
            io.PrintLine(usage);
            io.PrintLine(QString::fromLatin1(cmd.summary));
            return kExitOk;
        }
        if (!TakeSettingsOption(args)) {
            io.Error(QStringLiteral("kv2907: --settings needs a file"));
            return kExitUsage;
        }
        // The credentials file open to others is ignored; whoever runs us hears of it.
        const QString notice = TCredentials().Notice();
        if (!notice.isEmpty())
            io.Error(QStringLiteral("kv2907: ") + notice);
        try {
            return cmd.run(args, io);
        } catch (const TUsageError& e) {
            io.Error(QStringLiteral("kv2907 %1: %2").arg(QString::fromLatin1(cmd.name), e.message));
            io.Error(usage);
            return kExitUsage;
        } catch (const KvError& e) {
            io.Error(QStringLiteral("kv2907 %1: %2").arg(QString::fromLatin1(cmd.name), e.message()));
            return kExitFailure;
        }
    }
    io.Error(QStringLiteral("kv2907: unknown command \"%1\"").arg(first));
    io.Error(Usage().chopped(1));
    return kExitUsage;
}

} // namespace

int RunCli(const QStringList& args, const TCliIo& io)
{
    try {
        return RunParsed(args, io);
    } catch (const KvError& e) {
        // Output that could not be written outside a subcommand (--version, --help).
        io.Error(QStringLiteral("kv2907: %1").arg(e.message()));
        return kExitFailure;
    }
}
