#include "link/DevEUIPool.h"

#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/LockedTextFile.h"
#include "framework/NumberText.h"
#include "framework/ProgramPath.h"

#include <QStringList>

namespace {

const QString kNext = QStringLiteral("Next");

// The seed of an empty pool (14 digits, as the first pool files were written).
const QString kSeedLine = QStringLiteral("Next=59AC000014FFFF");

// Index of the first line named name (the text before its first "="), or -1.
qsizetype FindLine(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines.at(i).indexOf('=');
        if (eq >= 0 && QStringView(lines.at(i)).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueOf(const QStringList& lines, qsizetype index)
{
    if (index < 0)
        return QString();
    const QString& line = lines.at(index);
    return line.mid(line.indexOf('=') + 1);
}

// Hex digits without prefix; anything else (an empty value too) is a conversion error.
uint64_t HexValue(const QString& digits)
{
    return static_cast<uint64_t>(StrToInt64X(QLatin1Char('$') + digits));
}

QString Hex16(uint64_t value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString DevEUIFileName()
{
    return DataDir() + QStringLiteral("HWID_DevEUI.txt");
}

bool ValidHWID(const QString& HWID)
{
    if (HWID.isEmpty() || HWID.compare(kNext, Qt::CaseInsensitive) == 0)
        return false;
    for (const QChar c : HWID)
        if (c == '=' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

uint64_t AllocateDevEUI(const QString& HWID, const QString& fileName)
{
    if (!ValidHWID(HWID))
        RaiseError(QStringLiteral("HWID cannot be stored in %1: empty, \"Next\", or with \"=\" or a control "
                                  "character")
                       .arg(fileName));

    // Held from load to save, so no other program allocates in between; LockAndLoad and
    // LockAndSave take the same lock again, which the owning thread gets at once.
    const TFileLockGuard guard(fileName);
    QStringList lines;
    LockAndLoad(fileName, lines);
    if (lines.isEmpty())
        lines << kSeedLine;

    const qsizetype own = FindLine(lines, HWID);
    const QString stored = ValueOf(lines, own);
    if (own >= 0 && stored.size() == 16)
        return HexValue(stored);

    const qsizetype next = FindLine(lines, kNext);
    const uint64_t n = HexValue(ValueOf(lines, next));
    lines[next] = kNext + '=' + Hex16(n + 1);
    // Always 16 digits, so the next lookup of this HWID finds its value (the 14-digit seed
    // would otherwise be stored as it stands and the device handed a second DevEUI).
    const QString assigned = HWID + '=' + Hex16(n);
    if (own >= 0)
        lines[own] = assigned;
    else
        lines << assigned;
    LockAndSave(fileName, lines);
    return n;
}
