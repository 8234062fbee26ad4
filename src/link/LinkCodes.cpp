/*
 * Maps link message codes to the names published on the bus, with separate tables for device and
 * host codes; an unknown code yields an empty string, which SendFrame tests to skip its Tx line.
 */
#include "link/LinkCodes.h"

QString DeviceCodeName(uint8_t code)
{
    switch (code) {
    case kDevInfo:
        return QStringLiteral("DevInfo");
    case kDevError:
        return QStringLiteral("Error");
    case kDevReady:
        return QStringLiteral("Ready");
    case kDevEraseAppReady:
        return QStringLiteral("EraseAppReady");
    default:
        return {};
    }
}

QString HostCodeName(uint8_t code)
{
    switch (code) {
    case kCmdConnectAck:
        return QStringLiteral("ConnectAck");
    case kCmdIdle:
        return QStringLiteral("Idle");
    case kCmdWriteApp:
        return QStringLiteral("WriteApp");
    default:
        return {};
    }
}
