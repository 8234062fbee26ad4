/*
 * Checks the hex-valued arguments of the subcommands. The first fault throws TUsageError with a
 * message naming the argument; otherwise the value is returned.
 */
#include "cli/HexArg.h"

#include "cli/CliCommand.h"
#include "framework/HexBytes.h"

#include <QRegularExpression>

QByteArray HexArgument(const QString& text, const QString& what)
{
    // Digits are checked before HexToBytes sees the text, so a stray character gets its own
    // message. An empty text passes this loop.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            throw TUsageError{QStringLiteral("%1 must be hex digits").arg(what)};
    }
    QByteArray bytes;
    if (HexToBytes(text, bytes) < 0)
        throw TUsageError{QStringLiteral("%1 must have an even number of hex digits").arg(what)};
    return bytes;
}

TAesKey KeyArgument(const QString& text)
{
    const QByteArray bytes = HexArgument(text, QStringLiteral("KEYHEX"));
    // 32 digits make 16 bytes. For example, 30 digits give 15 bytes and fail here, while 31 digits
    // already failed on the odd count.
    if (bytes.size() != 16)
        throw TUsageError{QStringLiteral("KEYHEX must be 32 hex digits")};
    return AesKeyFromBytes(bytes);
}

QString FlagsArgument(const QString& text)
{
    // The pattern is anchored, so exactly five characters must match. Being static, it is compiled
    // once.
    static const QRegularExpression flags(QStringLiteral("^[01]{5}$"));
    if (!flags.match(text).hasMatch())
        throw TUsageError{QStringLiteral("--flags needs five characters 0 or 1, not \"%1\"").arg(text)};
    return text;
}

QString AppEuiArgument(const QString& text)
{
    if (!IsHexText(text, 16))
        throw TUsageError{QStringLiteral("--appeui needs 16 hex digits, not \"%1\"").arg(text)};
    return text;
}
