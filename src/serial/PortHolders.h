#pragma once

#include "serial/SystemRoots.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TProcessInfo
{
    int Pid = 0;
    QString Name; // the process's command name (/proc/<pid>/comm)
};

// Processes that have device open, as far as the system lets us see their descriptors (another
// user's processes stay hidden unless we are privileged).
std::vector<TProcessInfo> ProcessesHolding(const QString& device, const TSystemRoots& roots = {});

// Running processes with one of these command names.
std::vector<TProcessInfo> ProcessesNamed(const QStringList& names, const TSystemRoots& roots = {});

// "ModemManager (pid 812)".
QString ProcessText(const TProcessInfo& p);
