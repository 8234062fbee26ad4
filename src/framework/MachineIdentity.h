#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// Values that identify the machine, the user and the program build, read once at start-up.

// Where they come from; the system's by default, a test's own otherwise.
struct TIdentitySources
{
    QStringList environment; // "NAME=value" entries in the process's order
    QString rootPath;        // the file system whose id is the volume serial
    QString exeName;         // the program file whose FileVersion is read
    QString hostName;        // when the environment names no computer
};
TIdentitySources SystemIdentitySources();

// Start-up step: reads all values. A source that fails leaves the value shown beside it.
void ReadMachineIdentity(const TIdentitySources& sources = SystemIdentitySources());

QString VolumeSerial(); // 8 upper-case hex digits; FFFFFFFF
QString LoginName();    // USERNAME, else USER; empty
QString ComputerName(); // COMPUTERNAME, else the host name; empty
QString ExeVersion();   // FileVersion as stored; "0.0.0.0" for a file without one
QString LocalIP();      // first non-loopback IPv4 address; empty

// The low 32 bits of the file system id of path, as 8 upper-case hex digits; FFFFFFFF when the
// system cannot say.
QString VolumeSerialOf(const QString& path);

// The value of the first entry whose name matches without regard to case; empty when none does.
QString EnvironmentValue(const QStringList& environment, const QString& name);

// The program's start instant: the corrected clock shifted back by the summer/winter offset.
void TakeStartTime();
QDateTime StartTime();

// The window layer tells the record the desktop size (all monitors) and the main window's
// native id; without it they read 0.
void SetDesktopSource(std::function<QSize()> desktopSize, std::function<quint64()> mainWindowHandle);
QSize DesktopSize();
quint64 MainWindowHandle();
