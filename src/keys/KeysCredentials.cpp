/*
 * Reads the keys tool's secrets through a TCredentials store, with the KeySvr texts checked by
 * KeySvrSecretsFromTexts. On load, the account password is moved out of the settings file into the
 * credentials file.
 */
#include "keys/KeysCredentials.h"

#include "framework/AppIni.h"
#include "framework/Credentials.h"

namespace {

const QString kKeysTool = QStringLiteral("KeysTool");
const QString kPwd = QStringLiteral("Pwd");

} // namespace

TKeySvrSecrets LoadKeySvrSecrets(const TCredentials& credentials)
{
    return KeySvrSecretsFromTexts(
        credentials.Read(Secrets::KeySvrRequestKey), credentials.Read(Secrets::KeySvrRequestIV),
        credentials.Read(Secrets::KeySvrReplyKey), credentials.Read(Secrets::KeySvrReplyIV));
}

QString LoadSvrCommPassword(const TCredentials& credentials)
{
    return credentials.Read(Secrets::SvrCommPassword);
}

QByteArray LoadDeviceKeysKey(const TCredentials& credentials)
{
    return credentials.ReadKey128(Secrets::DeviceKeysKey);
}

QString LoadAccountPassword(TCredentials& credentials)
{
    TKVIniFile& ini = AppIni();
    // Only while the settings file still has the key; otherwise the credentials value is read as
    // it is.
    if (ini.ValueExists(kKeysTool, kPwd)) {
        // Written to the credentials file before it leaves the settings, so it is never lost.
        credentials.Write(Secrets::KeysToolPwd, ini.ReadString(kKeysTool, kPwd, QString()));
        // Reached only after Write returned; if Write raises, the key stays in the settings and
        // the move is tried again on the next load.
        ini.DeleteKey(kKeysTool, kPwd);
    }
    return credentials.Read(Secrets::KeysToolPwd);
}

void SaveAccountPassword(TCredentials& credentials, const QString& password)
{
    credentials.Write(Secrets::KeysToolPwd, password);
}
