/*
 * Reads and writes named secrets in an ini file next to the program, with the extension ".cred".
 * The file counts as exposed when group or others have any read or write right. On read, an
 * exposed file is ignored and each secret falls back to its default; on write, an exposed file is
 * refused. Write creates a missing file with owner-only rights before that check.
 */
#include "framework/Credentials.h"

#include "framework/HexBytes.h"
#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"

#include <QFile>

namespace {

// Any one of these bits makes the file exposed: 0600 has none of them, while 0640 has group read.
constexpr QFileDevice::Permissions kOpenToOthers =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;

} // namespace

QString CredentialsPath()
{
    return ChangeFileExt(ProgramPath(), QStringLiteral(".cred"));
}

TCredentials::TCredentials(QString fileName) : m_fileName(std::move(fileName)) {}

bool TCredentials::Exposed() const
{
    // A missing file is never exposed.
    return QFile::exists(m_fileName) && (QFile::permissions(m_fileName) & kOpenToOthers);
}

QString TCredentials::Notice() const
{
    if (!Exposed())
        return QString();
    return QStringLiteral("Credentials file %1 ignored: group or others can read or change it (chmod 600 "
                          "makes it usable)")
        .arg(m_fileName);
}

QString TCredentials::Read(const TSecret& secret) const
{
    const QString def = QString::fromLatin1(secret.def);
    if (Exposed())
        return def;
    return TKVIniFile(m_fileName).ReadString(QLatin1String(secret.section), QLatin1String(secret.key), def);
}

QByteArray TCredentials::ReadKey128(const TSecret& secret) const
{
    // Trimmed so that whitespace around the value does not fail the 32-digit check; 32 hex digits
    // give a 16-byte key.
    const QString text = Read(secret).trimmed();
    // Checked before converting, so that no error text carries a digit of the key.
    if (!IsHexText(text, 32))
        RaiseError(QStringLiteral("%1 in [%2] of %3 is not 32 hex digits")
                       .arg(QLatin1String(secret.key), QLatin1String(secret.section), m_fileName));
    QByteArray bytes;
    HexToBytes(text, bytes);
    return bytes;
}

void TCredentials::Write(const TSecret& secret, const QString& value)
{
    // NewOnly fails on a file that already exists, and that file is then used as it is; an error
    // is raised only if no file exists after the attempt.
    QFile create(m_fileName);
    // Created empty with the owner's rights only before any secret goes in; later writes keep
    // the file's rights.
    if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        create.close();
    else if (!QFile::exists(m_fileName))
        RaiseError(
            QStringLiteral("Cannot create credentials file %1: %2").arg(m_fileName, create.errorString()));
    // Checked after creation, so a file that already existed and is open to others is refused
    // before any secret is written.
    if (Exposed())
        RaiseError(QStringLiteral("Credentials file %1 not written: group or others can read or change it")
                       .arg(m_fileName));
    TKVIniFile(m_fileName).WriteString(QLatin1String(secret.section), QLatin1String(secret.key), value);
}
