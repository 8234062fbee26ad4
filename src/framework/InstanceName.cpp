/*
 * Derives the instance name from a program path; InstanceName applies it to this program's own
 * path.
 */
#include "framework/InstanceName.h"

#include "framework/CleanName.h"
#include "framework/ProgramPath.h"

#include <QFileInfo>

QString InstanceNameOf(const QString& programPath)
{
    const QFileInfo info(programPath);
    const QString suffix = info.suffix();
    QString withoutExt = programPath;
    // A name such as ".profile" keeps its whole name.
    if (!suffix.isEmpty() && !info.completeBaseName().isEmpty())
        withoutExt.chop(suffix.size() + 1);
    QString name = CleanName(withoutExt);
    // Removes front characters until the name is at most 63 long.
    while (name.size() >= 64)
        name.remove(0, 1);
    return name;
}

QString InstanceName()
{
    return InstanceNameOf(ProgramPath());
}
