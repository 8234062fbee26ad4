/*
 * Runs the command-line entry point in-process on in-memory standard input, output and error, and
 * returns the exit code and the decoded output, so tests need no child process.
 */
#pragma once

#include "cli/Cli.h"

#include <QBuffer>

// Runs the companion in-process on buffers.
struct CliRun
{
    // Stays -1 only until RunCli returns.
    int code = -1;
    QString out;
    QString err;
    QByteArray outBytes;
};

inline CliRun RunCliOn(const QStringList& args, const QByteArray& input = {})
{
    QByteArray inBytes = input, outBytes, errBytes;
    QBuffer in(&inBytes), out(&outBytes), err(&errBytes);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CliRun run;
    run.code = RunCli(args, TCliIo{&in, &out, &err});
    run.outBytes = outBytes;
    run.out = QString::fromUtf8(outBytes);
    run.err = QString::fromUtf8(errBytes);
    return run;
}
