#pragma once

#include "framework/FormatArg.h"

#include <QString>
#include <vector>

// The translating format routine. The format string is looked up in the language list (a line
// "fmt" | "translation" of the language file, framework/LanguageFile.h) and the translation
// formatted with FormatText's rules; a format string the list does not hold is added to it and,
// when a language file is configured, the file is rewritten with it (on the window thread: from a
// worker the rewrite is queued there). A translation whose conversions do not fit the arguments
// shows the box "Fout bij stringformat" (the error, CR LF, the format string) and gives "".
// A failing rewrite shows "Fout bij schrijven Languagefile". May be called from any thread.
//
//     pnStat->setText(QStringLiteral("  ") + LFormat("Connected to Com%d at %d bd", com, baud));
QString LFormatArgs(const QString& fmt, const std::vector<TFormatArg>& args);

template <typename... A>
QString LFormat(const QString& fmt, const A&... args)
{
    return LFormatArgs(fmt, std::vector<TFormatArg>{TFormatArg(args)...});
}

template <typename... A>
QString LFormat(const char* fmt, const A&... args)
{
    return LFormatArgs(QString::fromUtf8(fmt), std::vector<TFormatArg>{TFormatArg(args)...});
}
