#pragma once

#include "serial/SystemRoots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// A fake sysfs, by-id folder, /proc and port folder in a temporary folder. Device nodes are
// plain files here unless a test links a pseudo-terminal in.
class TFakeSystem
{
public:
    TFakeSystem()
    {
        for (const char* dir : {"sys/class/tty", "sys/devices", "dev/serial/by-id", "proc", "ports"})
            QDir().mkpath(Path(QLatin1String(dir)));
    }

    QString Path(const QString& rel) const { return fDir.filePath(rel); }
    QString PortDir() const { return Path(QStringLiteral("ports")); }
    TSystemRoots Roots() const
    {
        return TSystemRoots{Path(QStringLiteral("sys")), Path(QStringLiteral("dev/serial/by-id")),
                            Path(QStringLiteral("proc"))};
    }

    // A device node stand-in dev/<name>; returns its path.
    QString AddNode(const QString& name)
    {
        const QString path = Path(QStringLiteral("dev/") + name);
        Write(path, {});
        return path;
    }

    struct Usb
    {
        QByteArray vendor, product, manufacturer, productName, serial; // empty serial: none
    };

    // Makes sysfs say that tty <kernelName> is the first interface of a USB device with these
    // descriptors (as usb-serial and cdc-acm devices look there); returns the device's folder.
    QString AddUsbTty(const QString& kernelName, const Usb& usb)
    {
        const QString dev = Path(QStringLiteral("sys/devices/pci0000:00/usb1/1-%1").arg(++fUsbCount));
        QDir().mkpath(dev);
        Write(dev + QStringLiteral("/idVendor"), usb.vendor + '\n');
        Write(dev + QStringLiteral("/idProduct"), usb.product + '\n');
        Write(dev + QStringLiteral("/manufacturer"), usb.manufacturer + '\n');
        Write(dev + QStringLiteral("/product"), usb.productName + '\n');
        if (!usb.serial.isEmpty())
            Write(dev + QStringLiteral("/serial"), usb.serial + '\n');
        AddUsbPort(dev, kernelName, 0);
        return dev;
    }

    // Another tty of the USB device in folder dev: interface number iface and, where the driver
    // numbers the ports of one interface, portNumber (usb-serial's port_number; < 0: none).
    void AddUsbPort(const QString& dev, const QString& kernelName, int iface, int portNumber = -1)
    {
        const QString ifaceDir = dev + QStringLiteral("/%1:1.%2").arg(QFileInfo(dev).fileName()).arg(iface);
        const QString ttyDir = ifaceDir + QLatin1Char('/') + kernelName;
        QDir().mkpath(ttyDir);
        Write(ifaceDir + QStringLiteral("/bInterfaceNumber"),
              QByteArray::number(iface).rightJustified(2, '0') + '\n');
        if (portNumber >= 0)
            Write(ttyDir + QStringLiteral("/port_number"), QByteArray::number(portNumber) + '\n');
        const QString classDir = Path(QStringLiteral("sys/class/tty/") + kernelName);
        QDir().mkpath(classDir);
        EXPECT_TRUE(QFile::link(ttyDir, classDir + QStringLiteral("/device")));
    }

    void Link(const QString& target, const QString& linkPath) { EXPECT_TRUE(QFile::link(target, linkPath)); }

    // A process of /proc: its command name and the descriptors it has open.
    void AddProcess(int pid, const QByteArray& comm, const QStringList& openFiles)
    {
        const QString dir = Path(QStringLiteral("proc/%1").arg(pid));
        QDir().mkpath(dir + QStringLiteral("/fd"));
        Write(dir + QStringLiteral("/comm"), comm + '\n');
        int fd = 3;
        for (const QString& file : openFiles)
            Link(file, dir + QStringLiteral("/fd/%1").arg(fd++));
    }

    // A line of /proc/locks: pid holds (or, waiting, waits for) a lock on file.
    void AddLock(int pid, const QString& file, bool waiting = false)
    {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        const QByteArray line = QStringLiteral("%1: %2FLOCK  ADVISORY  WRITE %3 %4:%5:%6 0 EOF\n")
                                    .arg(++fLockCount)
                                    .arg(waiting ? QStringLiteral("-> ") : QString())
                                    .arg(pid)
                                    .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                                    .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                                    .arg(static_cast<qulonglong>(st.st_ino))
                                    .toLatin1();
        QFile f(Path(QStringLiteral("proc/locks")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line);
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }

private:
    QTemporaryDir fDir;
    int fUsbCount = 0;
    int fLockCount = 0;
};
