/*
 * Converts filter strings of the form "Description|pattern;pattern|..." into Qt file dialog
 * entries. Each description is paired with the part after it, and each trimmed pattern is widened
 * into its case forms by CaseForms, with repeats dropped. "*.*" becomes "*", so "Text|*.txt;*.*"
 * gives "Text (*.txt *.TXT *)".
 */
#include "widgets/FileDialogFilter.h"

namespace {

// The pattern and, when they differ, its lower- and upper-case forms.
QStringList CaseForms(const QString& pattern)
{
    QStringList forms{pattern};
    // Example: "*.Txt" gives "*.Txt", "*.txt" and "*.TXT"; for "*" both case forms equal the
    // pattern, so only "*" is kept.
    for (const QString& other : {pattern.toLower(), pattern.toUpper()}) {
        if (!forms.contains(other))
            forms.append(other);
    }
    return forms;
}

} // namespace

QStringList QtFileFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, so a trailing description with no pattern part is dropped:
    // "Text|*.txt|All" gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (pattern == QLatin1String("*.*")) {
                patterns.append(QStringLiteral("*"));
                continue;
            }
            for (const QString& form : CaseForms(pattern)) {
                if (!patterns.contains(form))
                    patterns.append(form);
            }
        }
        // A pattern part that is empty or holds only ";" gives no entry.
        if (!patterns.isEmpty())
            out.append(parts[i].trimmed() + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return out;
}

QString FirstFilterPattern(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // This returns the whole text between the first and second "|", which may hold several
    // ";"-separated patterns; it is empty when there is no "|".
    return parts.size() >= 2 ? parts[1] : QString();
}
