/*
 * Loads, reads and rewrites the language file named by the application settings. LoadLanguageFile
 * turns each line that begins with a double quote into a K=V line of the process-wide language
 * list, and ReadWindowTexts returns the other lines as a key-to-value map. WriteLanguageFile
 * rebuilds the whole file from the window-text source and the list, then clears the dirty flag;
 * the source is kept behind its own mutex.
 */
#include "framework/LanguageFile.h"

#include "framework/AppIni.h"
#include "framework/KvError.h"
#include "framework/LanguageList.h"
#include "framework/LanguageText.h"
#include "framework/TextFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QMutex g_sourceMutex; // guards g_source only
std::function<QStringList()> g_source;

QStringList ReadLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "\r\n" is tried first, so a CR LF pair counts as one break rather than two with an empty
    // line between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = DecodeTextFile(file.readAll()).split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString LanguageFileName()
{
    const QString name =
        AppIni()
            .ReadString(QStringLiteral("Application"), QStringLiteral("LanguageFile"), QString())
            .trimmed();
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return QString();
    return name;
}

void LoadLanguageFile()
{
    const QString name = LanguageFileName();
    if (name.isEmpty())
        return;
    TLanguageList& list = TLanguageList::Instance();
    list.Clear();
    // Example: "Hello %s"  | "Hallo %s" becomes the list line "Hello %s"= "Hallo %s"; Translate
    // trims the space left before the value, and a line without "|" gets an empty value.
    for (const QString& line : ReadLines(name)) {
        if (!line.startsWith(QLatin1Char('"')))
            continue;
        const QString trimmed = line.trimmed();
        const qsizetype bar = trimmed.indexOf(QLatin1Char('|'));
        const QString key = (bar < 0 ? trimmed : trimmed.left(bar)).trimmed();
        const QString rest = bar < 0 ? QString() : trimmed.mid(bar + 1);
        list.AddLine(key + QLatin1Char('=') + rest);
    }
    list.SetDirty(false);
}

void ReleaseLanguageFile()
{
    TLanguageList::Instance().Clear();
    TLanguageList::Instance().SetDirty(false);
}

void WriteLanguageFile()
{
    const QString name = LanguageFileName();
    if (name.isEmpty())
        return;
    std::function<QStringList()> source;
    {
        // The function is copied under the mutex and called only after it is released, so a source
        // that calls SetWindowTextSource cannot block on it.
        QMutexLocker lock(&g_sourceMutex);
        source = g_source;
    }
    QStringList lines = source ? source() : QStringList();
    lines += TLanguageList::Instance().Lines();
    const QStringList laidOut = LayoutLanguageLines(lines);
    QString text;
    for (const QString& line : laidOut)
        text += line + QStringLiteral("\r\n");
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // file; the dirty flag then stays set.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodeTextFile(text)) < 0 || !file.commit())
        throw KvError(QStringLiteral("Cannot write %1: %2").arg(name, file.errorString()));
    TLanguageList::Instance().SetDirty(false);
}

void SetWindowTextSource(std::function<QStringList()> source)
{
    QMutexLocker lock(&g_sourceMutex);
    g_source = std::move(source);
}

QHash<QString, QString> ReadWindowTexts()
{
    QHash<QString, QString> texts;
    const QString name = LanguageFileName();
    if (name.isEmpty())
        return texts;
    for (const QString& line : ReadLines(name)) {
        const QString trimmed = line.trimmed();
        // Here the quote test looks at the trimmed line, while LoadLanguageFile tests the
        // untrimmed one, so an indented format line is read by neither.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('"')))
            continue;
        const qsizetype bar = trimmed.indexOf(QLatin1Char('|'));
        const QString key = (bar < 0 ? trimmed : trimmed.left(bar)).trimmed();
        // With duplicate keys the first line wins.
        if (!texts.contains(key))
            texts.insert(key, bar < 0 ? QString() : trimmed.mid(bar + 1));
    }
    return texts;
}
