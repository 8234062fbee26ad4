// The settings file: read a file as found on disk, make a few writes the way the program makes
// them, and read it back. Every write reads back as a value on a line of its own would, and
// nothing else changes: every other key keeps its value and every other section stays.
//
// Input: FuzzedDataProvider; the writes first, the file's bytes last.

#include "FuzzEnv.h"
#include "framework/IniText.h"
#include "framework/KVIniFile.h"
#include "framework/KvError.h"

#include <QFile>
#include <cctype>
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>

namespace {

using TValues = std::map<std::pair<QString, QString>, QString>; // (section, key) lower-case -> value

TValues ReadAll(const TKVIniFile& ini)
{
    TValues values;
    for (const QString& section : ini.ReadSections())
        for (const QString& key : ini.ReadSection(section))
            values[{section.toLower(), key.toLower()}] = ini.ReadString(section, key, QStringLiteral("\x01"));
    return values;
}

// Names as the program uses them: its own sections and keys, and those it finds in the file.
const char* const kNames[] = {"Global", "TForm22",   "Comport",    "KeysTool",   "SvrComm",
                              "dbg",    "MsgBuffer", "ED_edMonTx", "CB_cbPortA", "fcb_fcbToolExe0",
                              "URL1",   "Timeout"};

QString PickName(FuzzedDataProvider& in, const QStringList& found)
{
    const size_t pick = in.ConsumeIntegralInRange<size_t>(0, std::size(kNames) + found.size());
    if (pick < std::size(kNames))
        return QString::fromLatin1(kNames[pick]);
    if (pick - std::size(kNames) < static_cast<size_t>(found.size()))
        return found.at(static_cast<qsizetype>(pick - std::size(kNames)));
    // A name of the program's own kind: letters, digits and underscores.
    QString name;
    for (char c : in.ConsumeRandomLengthString(16))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            name += QChar(c);
    return name;
}

// The value a write of text reads back as, wherever the line stands.
QString AsRead(const QString& text)
{
    return TIniText(QStringLiteral("[s]\nk=") + text + QChar('\n'))
        .Value(QStringLiteral("s"), QStringLiteral("k"))
        .value();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzEnv::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    struct TWrite
    {
        int kind;
        std::string section, key, value;
        double number;
        int integer;
    };
    std::vector<TWrite> writes(in.ConsumeIntegralInRange<int>(1, 4));
    for (TWrite& w : writes) {
        w.kind = in.ConsumeIntegralInRange<int>(0, 5);
        w.section = in.ConsumeRandomLengthString(16);
        w.key = in.ConsumeRandomLengthString(16);
        w.value = in.ConsumeRandomLengthString(32);
        w.number = in.ConsumeFloatingPoint<double>();
        w.integer = in.ConsumeIntegral<int>();
    }
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString path =
        FuzzEnv::WriteFile(QStringLiteral("kv2907tool.ini"), QByteArray::fromStdString(rest));
    TKVIniFile ini(path);
    TValues expected = ReadAll(ini);
    const QStringList sectionsBefore = ini.ReadSections();

    for (const TWrite& w : writes) {
        FuzzedDataProvider names(reinterpret_cast<const uint8_t*>(w.section.data()), w.section.size());
        const QString section = PickName(names, ini.ReadSections());
        FuzzedDataProvider keyNames(reinterpret_cast<const uint8_t*>(w.key.data()), w.key.size());
        const QString key = PickName(keyNames, ini.ReadSection(section));
        const std::pair<QString, QString> at{section.toLower(), key.toLower()};
        try {
            switch (w.kind) {
            case 0: {
                const QString value = QString::fromUtf8(w.value);
                ini.WriteString(section, key, value);
                expected[at] = AsRead(value);
                break;
            }
            case 1:
                ini.WriteInteger(section, key, w.integer);
                FuzzEnv::Require(ini.ReadInteger(section, key, ~w.integer) == w.integer,
                                 "an integer reads back");
                expected[at] = QString::number(w.integer);
                break;
            case 2:
                ini.WriteFloat(section, key, w.number);
                if (!std::isnan(w.number) &&
                    ini.ReadFloat(section, key, 0.0) != FloatToText(w.number).toDouble()) {
                    std::fprintf(stderr, "[%s] %s: %s read back as %s\n", qPrintable(section),
                                 qPrintable(key), qPrintable(FloatToText(w.number)),
                                 qPrintable(ini.ReadString(section, key, {})));
                    FuzzEnv::Require(false, "a float reads back as written");
                }
                expected[at] = FloatToText(w.number);
                break;
            case 3:
                ini.WriteBool(section, key, w.number > 0);
                FuzzEnv::Require(ini.ReadBool(section, key, w.number <= 0) == (w.number > 0),
                                 "a Boolean reads back");
                expected[at] = w.number > 0 ? QStringLiteral("1") : QStringLiteral("0");
                break;
            case 4:
                ini.DeleteKey(section, key);
                expected.erase(at); // a later duplicate of the key may come to light
                break;
            default:
                ini.EraseSection(section);
                std::erase_if(expected, [&](const auto& v) { return v.first.first == at.first; });
                break;
            }
        } catch (const KvError&) {
            // A name the file cannot hold, or a value with a line break: refused, nothing written.
        }
    }

    // Keys that appear only once a section is erased (a later duplicate) are not compared.
    const TValues after = ReadAll(ini);
    for (const auto& [at, value] : expected) {
        const auto found = after.find(at);
        FuzzEnv::Require(found != after.end(), "every key still there");
        if (found->second != value) {
            std::fprintf(stderr, "[%s] %s: '%s' became '%s'\n", qPrintable(at.first), qPrintable(at.second),
                         qPrintable(value), qPrintable(found->second));
            FuzzEnv::Require(false, "every key keeps its value");
        }
    }
    QFile::remove(path);
    return 0;
}
