/*
 * Reads the PORT argument into either a port number or a device path. It opens a TComport with
 * whichever one it holds, always at 8 data bits and no parity.
 */
#include "cli/PortArg.h"

#include "cli/CliCommand.h"
#include "serial/uKVUartX.h"

#include <QRegularExpression>

TPortArg ParsePortArg(const QString& text)
{
    if (text.contains(QLatin1Char('/')))
        return TPortArg{0, text};
    // "Com7", "COM7" and "7" all give 7. "Com0", five digits, or anything unmatched gives 0 and is
    // refused.
    static const QRegularExpression number(QStringLiteral("^(?:com)?([0-9]{1,4})$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(text);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (n <= 0)
        throw TUsageError{QStringLiteral("PORT needs Com<n> or a device path, not \"%1\"").arg(text)};
    return TPortArg{n, QString()};
}

bool OpenPortArg(TComport& com, const TPortArg& port, int baud)
{
    return port.number > 0 ? com.Connect(port.number, baud, 8, 'N')
                           : com.ConnectDevice(port.path, baud, 8, 'N');
}
