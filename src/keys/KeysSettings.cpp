/*
 * Reads the key-server settings from the application's settings file, each with a default. The
 * addresses and URLs of both channels are written back as they are read, so the file ends up
 * holding them. Time-outs that are not positive fall back to their defaults. The listener address
 * and port are only read.
 */
#include "keys/KeysSettings.h"

#include "framework/AppIni.h"

namespace {

const QString kSvrComm = QStringLiteral("SvrComm");
const QString kKeysTool = QStringLiteral("KeysTool");

QString ReadWriteBack(const QString& section, const QString& key, const QString& def)
{
    // Writing back the value just read puts the default into a file that lacked the key and leaves
    // an existing value unchanged.
    const QString value = AppIni().ReadString(section, key, def);
    AppIni().WriteString(section, key, value);
    return value;
}

// A time limit of 0 or less would remove the limit altogether: it means the default.
int TimeoutMs(const QString& section, const QString& key, int def)
{
    // For example, a stored -5 or 0 returns def, while 1500 returns 1500.
    const int value = AppIni().ReadInteger(section, key, def);
    return value > 0 ? value : def;
}

} // namespace

namespace KeysSettings {

QString SvrCommAddress()
{
    return ReadWriteBack(kSvrComm, QStringLiteral("URL"), QStringLiteral("127.0.0.1:8088"));
}

int SvrCommConnectTimeoutMs()
{
    return TimeoutMs(kSvrComm, QStringLiteral("ConnectTimeout"), 3000);
}

int SvrCommTimeoutMs()
{
    return TimeoutMs(kSvrComm, QStringLiteral("Timeout"), 30000);
}

QString KeyserverUrl1()
{
    return ReadWriteBack(kKeysTool, QStringLiteral("URL1"),
                         QStringLiteral("http://keys.kvsensors.example:81"));
}

QString KeyserverUrl2()
{
    return ReadWriteBack(kKeysTool, QStringLiteral("URL2"), QStringLiteral("http://127.0.0.1"));
}

int KeySvrTimeoutMs()
{
    return TimeoutMs(kKeysTool, QStringLiteral("Timeout"), 30000);
}

QString ListenAddress()
{
    // Not written back, unlike the URLs above.
    return AppIni().ReadString(kKeysTool, QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.1"));
}

int ListenPort()
{
    // Unlike the time-outs, a port of 0 or less is returned as it is.
    return AppIni().ReadInteger(kKeysTool, QStringLiteral("ListenPort"), 3001);
}

} // namespace KeysSettings
