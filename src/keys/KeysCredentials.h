#pragma once

#include "keys/KeySvrSecrets.h"

#include <QByteArray>
#include <QString>

class TCredentials;

// The keys tool's secrets, read from the credentials file (compiled-in values where it has none).
// Each raises KvError naming the key (never its value) when a stored value has the wrong form.
TKeySvrSecrets LoadKeySvrSecrets(const TCredentials& credentials);
QString LoadSvrCommPassword(const TCredentials& credentials);
QByteArray LoadDeviceKeysKey(const TCredentials& credentials); // 16 bytes

// The operator's account password ([KeysTool] Pwd of the credentials file). A password left in
// the settings file by an older version is moved to the credentials file first and then removed
// from the settings.
QString LoadAccountPassword(TCredentials& credentials);
void SaveAccountPassword(TCredentials& credentials, const QString& password);
