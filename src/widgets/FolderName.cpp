/*
 * Converts picker folder texts to a normalized form and expands them back, with ProgramFolder as
 * the folder that "./" stands for.
 */
#include "widgets/FolderName.h"

#include "framework/ProgramPath.h"

#include <QFileInfo>

QString NormalizeFolder(const QString& text, bool showFullPath)
{
    if (text.trimmed().isEmpty())
        return {};
    // The "/" is appended before doubles collapse, so "a/b/" becomes "a/b//" and then "a/b/".
    QString s = text + QLatin1Char('/');
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (s.contains(QLatin1String("//")))
        s.replace(QLatin1String("//"), QLatin1String("/"));
    if (!showFullPath) {
        const QString own = ProgramFolder();
        // Example: with program folder "/opt/p/", "/opt/p/data/" becomes "./data/"; the comparison
        // is case-sensitive.
        if (s.startsWith(own))
            s = QLatin1String("./") + s.mid(own.size());
    }
    return s;
}

QString FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString ProgramFolder()
{
    return QFileInfo(ProgramPath()).absolutePath() + QLatin1Char('/');
}

QString ExpandFolder(const QString& text)
{
    if (text.startsWith(QLatin1String("./")))
        return ProgramFolder() + text.mid(2);
    return text;
}
