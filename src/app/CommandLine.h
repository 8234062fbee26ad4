#pragma once

#include <QString>
#include <QStringList>

// What kv2907tool takes from its command line before any window exists. "--version" and
// "--help" are answered on standard output without a display; every other argument goes to the
// running instance's window ("--downloader" shows the "Downloader" button).
struct TCommandLine
{
    bool version = false;
    bool help = false;
    QStringList arguments; // without the program path

    static TCommandLine Parse(int argc, char* argv[]);
};

// kv2907tool's answer to "--version" and to "--help", each ending in a line end.
QString VersionText();
QString UsageText();

// The argument that shows the "Downloader" button.
inline const QString kDownloaderArgument = QStringLiteral("--downloader");
