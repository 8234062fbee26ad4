#pragma once

#include "shared/KeySvrDefaults.h"
#include "shared/KvDefaults.h"

#include <QByteArray>
#include <QString>

// A secret the program keeps in the credentials file, with its compiled-in default. Adding one is
// a line below (and its default in KvDefaults.h).
struct TSecret
{
    const char* section;
    const char* key;
    const char* def;
};

namespace Secrets {
inline constexpr TSecret DeviceLinkKey{"Keys", "DeviceLinkKey", KvDefaults::DeviceLinkKey};
inline constexpr TSecret DeviceKeysKey{"Keys", "DeviceKeysKey", KvDefaults::DeviceKeysKey};
// The key server's (KeySvrDefaults.h): the KeySvr cipher texts, the SvrComm password, and the
// operator's account password.
inline constexpr TSecret KeySvrRequestKey{"Keys", "KeySvrRequestKey", KeySvrDefaults::RequestKey};
inline constexpr TSecret KeySvrRequestIV{"Keys", "KeySvrRequestIV", KeySvrDefaults::RequestIV};
inline constexpr TSecret KeySvrReplyKey{"Keys", "KeySvrReplyKey", KeySvrDefaults::ReplyKey};
inline constexpr TSecret KeySvrReplyIV{"Keys", "KeySvrReplyIV", KeySvrDefaults::ReplyIV};
inline constexpr TSecret SvrCommPassword{"Keys", "SvrCommPassword", KeySvrDefaults::SvrCommPassword};
inline constexpr TSecret KeysToolPwd{"KeysTool", "Pwd", KeySvrDefaults::AccountPassword};
} // namespace Secrets

// The credentials file: the program path with ".cred", beside the settings file.
QString CredentialsPath();

// The secrets of the program, kept out of the settings file in an ini-format file that only its
// owner may read. A file that group or others can read or change is ignored (its notice says so)
// and the defaults apply. Nothing is cached: each read looks at the file. Error texts name the
// file and the key, never a value.
class TCredentials
{
public:
    explicit TCredentials(QString fileName = CredentialsPath());

    const QString& FileName() const { return m_fileName; }

    // Empty when the file can be used or does not exist; otherwise the notice for the Events pane
    // that it is ignored.
    QString Notice() const;

    // The file's value, or the default when the file lacks it or is ignored.
    QString Read(const TSecret& secret) const;

    // A key of 32 hex digits as its 16 bytes; raises KvError when the value is not one.
    QByteArray ReadKey128(const TSecret& secret) const;

    // Stores value, creating the file with mode 0600 when it does not exist. Raises KvError when
    // the file is open to group or others, or cannot be written.
    void Write(const TSecret& secret, const QString& value);

private:
    bool Exposed() const;

    QString m_fileName;
};
