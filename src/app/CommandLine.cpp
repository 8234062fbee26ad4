/*
 * Splits the command line into the two flags that are answered without a window and the arguments
 * passed on, and supplies the texts printed for those flags.
 */
#include "app/CommandLine.h"

#include "VersionTable.h"

TCommandLine TCommandLine::Parse(int argc, char* argv[])
{
    TCommandLine c;
    // Starts at 1 to skip the program path. A repeated flag only sets its bool again. Every other
    // argument, "--downloader" included, keeps its order in arguments.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--version"))
            c.version = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            c.help = true;
        else
            c.arguments.append(a);
    }
    return c;
}

QString VersionText()
{
    // The parts are joined by literal concatenation inside QStringLiteral, so each version macro
    // must expand to a string literal.
    return QStringLiteral(KV_INTERNAL_NAME " " KV_VERSION_STRING " (" KV_PRODUCT_NAME ")\n");
}

QString UsageText()
{
    return QStringLiteral(
        "usage: kv2907tool [--downloader] [--version] [--help] [ARG...]\n"
        "The KV2907 tool: serial terminal, values and plots of the device's records, key\n"
        "provisioning and firmware download. Settings, data and logs live beside the program\n"
        "(kv2907tool.ini, kv2907tool_Data/, logfiles/).\n"
        "  --downloader  show the \"Downloader\" button (also [Form22] ShowDownloader=1)\n"
        "  --version     print the version and end\n"
        "  --help        print this text and end\n"
        "A second start from the same folder hands its arguments to the running tool and ends.\n");
}
