#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The companion's standard streams; tests hand in buffers.
//
// Output that cannot be written and input that cannot be read raise KvError with the reason
// ("Cannot write standard output: No space left on device"), so no subcommand reports success
// for output that never arrived or takes a closed input, or a folder, for an empty one. A stream
// that is not open counts as closed.
struct TCliIo
{
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QIODevice* err = nullptr;

    void Write(const QByteArray& bytes) const;
    void Print(const QString& text) const { Write(text.toUtf8()); }
    void PrintLine(const QString& text) const { Print(text + '\n'); }
    // Diagnostics; a standard error that cannot be written has nowhere to say so.
    void Error(const QString& text) const;

    // Up to maxBytes of standard input; empty at its end.
    QByteArray ReadSome(qint64 maxBytes) const;
    // All of standard input; more than maxBytes is an error naming the limit.
    QByteArray ReadAll(qint64 maxBytes) const;
};

// Whether device is a file open on a terminal (where a progress line may be rewritten in place).
bool IsTerminal(const QIODevice* device);

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
