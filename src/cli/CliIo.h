#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The companion's standard streams; tests hand in buffers.
struct TCliIo
{
    QIODevice* in = nullptr;
    QIODevice* out = nullptr;
    QIODevice* err = nullptr;

    void Print(const QString& text) const { out->write(text.toUtf8()); }
    void PrintLine(const QString& text) const { Print(text + '\n'); }
    void Error(const QString& text) const { err->write((text + '\n').toUtf8()); }
};

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
