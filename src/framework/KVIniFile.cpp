#include "framework/KVIniFile.h"

#include "framework/DayCount.h"
#include "framework/IniText.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <map>
#include <memory>
#include <mutex>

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

TIniText Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TIniText(QString());
    return TIniText(DecodeTextFile(file.readAll()));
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
    return Load(m_fileName).Value(section, key).value_or(def);
}

int TKVIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const auto text = Load(m_fileName).Value(section, key);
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
    const auto text = Load(m_fileName).Value(section, key);
    if (!text)
        return def;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? value : def;
}

QDateTime TKVIniFile::ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const
{
    const auto text = Load(m_fileName).Value(section, key);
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
    TIniText ini = Load(m_fileName);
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
    return Load(m_fileName).HasSection(section);
}

bool TKVIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Load(m_fileName).Value(section, key).has_value();
}

QStringList TKVIniFile::ReadSection(const QString& section) const
{
    return Load(m_fileName).Keys(section);
}

QStringList TKVIniFile::ReadSections() const
{
    return Load(m_fileName).Sections();
}

void TKVIniFile::DeleteKey(const QString& section, const QString& key)
{
    Modify([&](TIniText& ini) { return ini.RemoveKey(section, key); });
}

void TKVIniFile::EraseSection(const QString& section)
{
    Modify([&](TIniText& ini) { return ini.RemoveSection(section); });
}
