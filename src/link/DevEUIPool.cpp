#include "link/DevEUIPool.h"

#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/LockedTextFile.h"
#include "framework/NumberText.h"
#include "framework/ProgramPath.h"
#include "framework/TextFileEncoding.h"

#include <cstdint>

namespace {

const QString kNext = QStringLiteral("Next");

// The seed of an empty pool (14 digits, as the first pool files were written).
const QString kSeedLine = QStringLiteral("Next=59AC000014FFFF");

// One line of the pool's text, found without splitting the whole text into lines, so a large
// pool takes little more memory than its text.
struct TPoolLine
{
    qsizetype start = -1; // offset of the line; -1 when there is no such line
    qsizetype length = 0; // without its line end
};

// The first line named name (the text before its first "="), lines ending at CR LF, LF or CR.
TPoolLine FindLine(const QString& text, const QString& name)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\r' && text.at(end) != '\n')
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return TPoolLine{start, end - start};
        start = end + (end + 1 < text.size() && text.at(end) == '\r' && text.at(end + 1) == '\n' ? 2 : 1);
    }
    return TPoolLine{};
}

QString ValueOf(const QString& text, const TPoolLine& line)
{
    if (line.start < 0)
        return QString();
    const QStringView view = QStringView(text).mid(line.start, line.length);
    return view.mid(view.indexOf('=') + 1).toString();
}

// Hex digits without prefix; anything else (an empty value too) is a conversion error.
uint64_t HexValue(const QString& digits)
{
    return static_cast<uint64_t>(StrToInt64X(QLatin1Char('$') + digits));
}

} // namespace

QString DevEUIText(uint64_t devEui)
{
    return QStringLiteral("%1").arg(devEui, 16, 16, QLatin1Char('0')).toUpper();
}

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

    // Held from reading to writing, so no other program allocates in between.
    const TFileLockGuard guard(fileName);
    TLockedText pool;
    try {
        pool = ReadLockedText(fileName);
    } catch (const KvError& e) {
        RaiseError(QStringLiteral("Fout in LockAndLoad(): ") + e.message());
    }
    QString& text = pool.text;
    if (text.isEmpty())
        text = kSeedLine + QStringLiteral("\r\n");

    const TPoolLine own = FindLine(text, HWID);
    const QString stored = ValueOf(text, own);
    if (own.start >= 0 && stored.size() == 16)
        return HexValue(stored);

    const TPoolLine next = FindLine(text, kNext);
    const uint64_t n = HexValue(ValueOf(text, next));
    if (n == UINT64_MAX)
        RaiseError(QStringLiteral("The DevEUI pool %1 is used up: Next=%2").arg(fileName, DevEUIText(n)));
    // Always 16 digits, so the next lookup of this HWID finds its value (the 14-digit seed
    // would otherwise be stored as it stands and the device handed a second DevEUI).
    const QString assigned = HWID + '=' + DevEUIText(n);
    const QString nextLine = kNext + '=' + DevEUIText(n + 1);
    const auto replace = [&text](const TPoolLine& line, const QString& by) {
        text.replace(line.start, line.length, by);
    };
    if (own.start < 0) {
        replace(next, nextLine);
        if (!text.endsWith('\n') && !text.endsWith('\r'))
            text += QStringLiteral("\r\n");
        text += assigned + QStringLiteral("\r\n");
    } else if (own.start > next.start) { // the later line first, so the earlier one's offset holds
        replace(own, assigned);
        replace(next, nextLine);
    } else {
        replace(next, nextLine);
        replace(own, assigned);
    }
    WriteLockedText(fileName, text, pool.encoding);
    return n;
}
