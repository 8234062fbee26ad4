#include "framework/KVIniFile.h"

#include "framework/BoundedRead.h"
#include "framework/DayCount.h"
#include "framework/IniText.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace {

// One write mutex per settings file for the whole process. The registry's own mutex is held
// only while looking one up.
std::mutex& WriteMutexFor(const QString& fileName)
{
    static std::mutex registryMutex;
    static std::map<QString, std::unique_ptr<std::mutex>> registry;
    const QString key = QFileInfo(fileName).absoluteFilePath();
    std::lock_guard lock(registryMutex);
    auto& slot = registry[key];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

// Larger settings files are refused rather than read into memory.
constexpr qint64 kMaxSettingsFileSize = 256 * 1024 * 1024;

// What tells one version of a file from the next: a write renames a new file into place (new
// inode), an edit in place changes the times or the size.
struct TFileStamp
{
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const TFileStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

std::optional<TFileStamp> StampOf(const QString& fileName)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return std::nullopt;
    return TFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The parsed files of the process, each read once per change of the file on disk. g_cacheMutex
// guards the map only; it is taken after a file's write mutex, never before.
struct TCached
{
    TFileStamp stamp;
    qint64 readAtNs = 0; // the wall clock when the read began
    std::shared_ptr<const TIniText> ini;
};

qint64 Ns(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 NowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return Ns(t);
}

// File times move in coarse steps (a clock tick of at most 10 ms), so a file changed again within
// the step of its last change keeps its stamp. A parse counts only when it began clearly after the
// last change (the status-change time, which no program can set back).
constexpr qint64 kTimeStepNs = 20 * 1000 * 1000;

bool StillValid(const TCached& cached, const TFileStamp& now)
{
    return cached.stamp == now && cached.readAtNs - Ns(now.ctime) > kTimeStepNs;
}

std::atomic<qint64> g_parses{0};
std::mutex g_cacheMutex;
std::map<QString, TCached> g_cache;

// The file as it is now: empty when it does not exist. A file that exists but cannot be read (no
// permission, a folder, a FIFO, too large) raises KvError: it is never taken as empty, so no write
// replaces it by the few keys the program knows.
std::shared_ptr<const TIniText> Load(const QString& fileName)
{
    const QString key = QFileInfo(fileName).absoluteFilePath();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<TFileStamp> before = StampOf(fileName);
        if (!before) {
            if (errno != ENOENT && errno != ENOTDIR)
                RaiseError(QStringLiteral("Cannot read settings file %1: %2")
                               .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
            return std::make_shared<const TIniText>(QString());
        }
        {
            std::lock_guard lock(g_cacheMutex);
            const auto it = g_cache.find(key);
            if (it != g_cache.end() && StillValid(it->second, *before))
                return it->second.ini;
        }
        const qint64 readAt = NowNs();
        TReadBounds bounds;
        bounds.maxBytes = kMaxSettingsFileSize;
        auto ini = std::make_shared<const TIniText>(
            DecodeTextFile(ReadFileBounded(fileName, QStringLiteral("settings file"), bounds)));
        ++g_parses;
        // Kept only when the file did not change while it was read.
        if (StampOf(fileName) == before) {
            std::lock_guard lock(g_cacheMutex);
            g_cache[key] = TCached{*before, readAt, ini};
            return ini;
        }
    }
    RaiseError(QStringLiteral("Cannot read settings file %1: it keeps changing").arg(fileName));
}

void CheckName(const QString& what, const QString& name, const QString& fileName)
{
    if (name.trimmed().isEmpty() || name.contains('\n') || name.contains('\r') || name.contains(']') ||
        (what == QLatin1String("key") && name.contains('=')))
        RaiseError(QStringLiteral("Invalid %1 name \"%2\" for %3").arg(what, name, fileName));
}

// Decimal within 32 bits, or "0x"/"$" hex of up to 32 bits (which may set the sign bit, as the
// Windows reader allows).
std::optional<int> ParseInteger(const QString& text)
{
    QString s = text.trimmed();
    bool negative = false;
    if (s.startsWith('-') || s.startsWith('+')) {
        negative = s.startsWith('-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    } else if (s.startsWith('$')) {
        base = 16;
        s.remove(0, 1);
    }
    if (s.isEmpty() || !s.at(0).isLetterOrNumber())
        return std::nullopt;
    bool ok = false;
    const qulonglong magnitude = s.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFULL)
            return std::nullopt;
        const auto bits = static_cast<quint32>(magnitude);
        return static_cast<qint32>(negative ? 0U - bits : bits);
    }
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        return std::nullopt;
    return static_cast<int>(negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude));
}

} // namespace

qint64 SettingsFileParses()
{
    return g_parses.load();
}

QString FloatToText(double value)
{
    QString s = QString::number(value, 'g', 15);
    // Fifteen digits round a value next to the largest double beyond it ("1.79769313486232E308"),
    // and such a text no longer reads as a number: then the shortest exact digits are written.
    bool readsBack = false;
    s.toDouble(&readsBack);
    if (!readsBack)
        s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Exponents as the Windows program writes them: "1E20", "1E-5".
    const qsizetype e = s.indexOf('e');
    if (e >= 0) {
        QString exp = s.mid(e + 1);
        const bool minus = exp.startsWith('-');
        exp.remove(0, exp.startsWith('-') || exp.startsWith('+') ? 1 : 0);
        while (exp.size() > 1 && exp.startsWith('0'))
            exp.remove(0, 1);
        s = s.left(e) + 'E' + (minus ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

TKVIniFile::TKVIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString TKVIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return Load(m_fileName)->Value(section, key).value_or(def);
}

int TKVIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const auto text = Load(m_fileName)->Value(section, key);
    if (!text)
        return def;
    return ParseInteger(*text).value_or(def);
}

bool TKVIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TKVIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const auto text = Load(m_fileName)->Value(section, key);
    if (!text)
        return def;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? value : def;
}

QDateTime TKVIniFile::ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const
{
    const auto text = Load(m_fileName)->Value(section, key);
    if (!text)
        return def;
    bool ok = false;
    const double days = text->trimmed().toDouble(&ok);
    return ok ? DaysToDateTime(days) : def;
}

template <typename Edit>
void TKVIniFile::Modify(Edit edit)
{
    std::lock_guard lock(WriteMutexFor(m_fileName));
    TIniText ini = *Load(m_fileName);
    if (!edit(ini))
        return;

    const QFileInfo info(m_fileName);
    // Renaming over a read-only file would succeed; the Windows program's write fails there.
    if (info.exists() && !info.isWritable())
        RaiseError(QStringLiteral("Cannot write settings file %1: it is read-only").arg(m_fileName));
    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        RaiseError(QStringLiteral("Cannot write settings file %1: %2").arg(m_fileName, file.errorString()));
    const QByteArray bytes = EncodeTextFile(ini.ToText());
    if (file.write(bytes) != bytes.size() || !file.commit())
        RaiseError(QStringLiteral("Cannot write settings file %1: %2").arg(m_fileName, file.errorString()));
}

void TKVIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckName(QStringLiteral("section"), section, m_fileName);
    CheckName(QStringLiteral("key"), key, m_fileName);
    // A line break would end the line early and plant whatever follows as another key.
    if (value.contains('\n') || value.contains('\r'))
        RaiseError(QStringLiteral("Value of %1 in %2 contains a line break").arg(key, m_fileName));
    Modify([&](TIniText& ini) {
        if (ini.Value(section, key) == value)
            return false;
        ini.SetValue(section, key, value);
        return true;
    });
}

void TKVIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TKVIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TKVIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToText(value));
}

void TKVIniFile::WriteDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    WriteFloat(section, key, DateTimeToDays(value));
}

bool TKVIniFile::SectionExists(const QString& section) const
{
    return Load(m_fileName)->HasSection(section);
}

bool TKVIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Load(m_fileName)->Value(section, key).has_value();
}

QStringList TKVIniFile::ReadSection(const QString& section) const
{
    return Load(m_fileName)->Keys(section);
}

QStringList TKVIniFile::ReadSections() const
{
    return Load(m_fileName)->Sections();
}

void TKVIniFile::DeleteKey(const QString& section, const QString& key)
{
    Modify([&](TIniText& ini) { return ini.RemoveKey(section, key); });
}

void TKVIniFile::EraseSection(const QString& section)
{
    Modify([&](TIniText& ini) { return ini.RemoveSection(section); });
}
