/*
 * Builds the identity record for the key server by joining thirteen "x=value" fields with tabs,
 * taken from MachineIdentity, the corrected clock and the activity counters. The joined text is
 * then passed through the Ansi conversion and back, so only what that code page can hold survives.
 */
#include "framework/MachineInfo.h"

#include "framework/ActivityCounters.h"
#include "framework/Ansi.h"
#include "framework/DateText.h"
#include "framework/DstTable.h"
#include "framework/GetGlobalIP.h"
#include "framework/MachineIdentity.h"
#include "framework/ProgramPath.h"
#include "framework/TimeServer.h"

#include <QStringList>
#include <cmath>

namespace {

QString Hex2(int value)
{
    // The field width is a minimum, so a count above 255 gives more digits: 300 becomes "12C".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

qint64 RoundMsToSeconds(qint64 ms)
{
    // C++ division truncates toward zero, so a negative remainder is moved into 0..999. For -1500
    // this gives -2 s with 500 ms left; -2 is even, so the result stays -2.
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    // Exact halves go to the even second: 2500 gives 2 and 3500 gives 4.
    if (rest > 500 || (rest == 500 && seconds % 2 != 0))
        ++seconds;
    return seconds;
}

QString MachineInfo()
{
    const QDateTime start = StartTime();
    const QDateTime now = ServerNow();
    // Now is shifted by the same offset as the start instant in TakeStartTime, so "o=" subtracts
    // two instants shifted alike.
    const QDateTime shifted = now.addMSecs(-std::llround(DstOffset(now) * 86400000.0));
    const QSize desktop = DesktopSize();

    const QStringList fields = {
        QStringLiteral("e=") + ProgramPath(),
        QStringLiteral("f=") + ExeVersion(),
        QStringLiteral("g=") + ComputerName(),
        QStringLiteral("h=") + LoginName(),
        QStringLiteral("i=") + VolumeSerial(),
        QStringLiteral("j="),
        QStringLiteral("k=") + GlobalIP(),
        QStringLiteral("l=%1,%2").arg(desktop.width()).arg(desktop.height()),
        QStringLiteral("m=%1").arg(MainWindowHandle()),
        QStringLiteral("n=") + DateToText(QStringLiteral("yyMMdd"), start) +
            TimeToText(QStringLiteral("hhMMss"), start),
        QStringLiteral("o=%1").arg(RoundMsToSeconds(start.msecsTo(shifted))),
        QStringLiteral("p=") + Hex2(KeyCount()) + Hex2(ClickCount()),
        QStringLiteral("q=") + LocalIP(),
    };
    return AnsiToString(StringToAnsi(fields.join(QLatin1Char('\t'))));
}
