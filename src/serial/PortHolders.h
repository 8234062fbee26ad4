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

// Processes that hold device, in pid order: those that have it open, as far as the system lets us
// see their descriptors (another user's stay hidden unless we are privileged), and those that
// hold a lock on it (the system lists every lock with its process, whoever owns it).
std::vector<TProcessInfo> ProcessesHolding(const QString& device, const TSystemRoots& roots = {});

// Only those that hold a lock on device (flock or fcntl), from roots.Proc's "locks" table.
std::vector<TProcessInfo> ProcessesLocking(const QString& device, const TSystemRoots& roots = {});

// Running processes with one of these command names.
std::vector<TProcessInfo> ProcessesNamed(const QStringList& names, const TSystemRoots& roots = {});

// "ModemManager (pid 812)".
QString ProcessText(const TProcessInfo& p);
