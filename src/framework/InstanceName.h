#pragma once

#include <QString>

// The name of this program's instance: its full path without the extension, through CleanName,
// then shortened at the front while 64 characters or longer. Two copies of the program in
// different folders have different names and run side by side; /opt/kv/kv2907tool gives
// "OPTKVKV2907TOOL".
QString InstanceName();
QString InstanceNameOf(const QString& programPath);
