/*
 * Writes each report line to stdout or stderr as UTF-8 with a newline, flushing after every line.
 */
#include "SimReport.h"

#include <cstdio>

namespace {

void Put(FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void ReportOut(const QString& line)
{
    Put(stdout, line);
}

void ReportErr(const QString& line)
{
    Put(stderr, line);
}
