/*
 * Implements the KeySvr encodings. A command is PKCS#7-padded, AES-256-CBC encrypted,
 * Base64-encoded and form-encoded. A reply is checked for its "OK" prefix, decoded, decrypted,
 * unpadded and turned from ANSI bytes into text. Small helpers take fields out of tab-separated
 * replies, escape field values, pack a dotted version and mask a field for logging.
 */
#include "keys/KeySvrChannel.h"

#include "framework/Ansi.h"
#include "framework/KvError.h"
#include "framework/PercentCodec.h"
#include "framework/ShownText.h"
#include "framework/Tokens.h"
#include "keys/Aes256Cbc.h"
#include "keys/Base64.h"
#include "keys/FormEncode.h"

#include <QStringList>

namespace {

const QString kDecryptionError = QStringLiteral("Error in Decryption");

QByteArray Pkcs7Pad(QByteArray data)
{
    // A length that is already a multiple of 16 gets a full block of sixteen 16s, so unpadding
    // always has a byte to read; 13 bytes get three bytes of value 3.
    const int pad = 16 - static_cast<int>(data.size() % 16);
    data.append(pad, static_cast<char>(pad));
    return data;
}

} // namespace

QString KeySvrEncryptCommand(const QString& command, const TKeySvrSecrets& secrets)
{
    const QByteArray cipher =
        Aes256CbcEncrypt(Pkcs7Pad(command.toUtf8()), secrets.requestKey, secrets.requestIV);
    return FormEncode(Base64Encode(cipher));
}

QString KeySvrUrl(const QString& baseUrl, const QString& query)
{
    return baseUrl + QStringLiteral("/KeySvr?") + query;
}

QString KeySvrDecryptReply(const QString& reply, const TKeySvrSecrets& secrets)
{
    if (!reply.startsWith(QLatin1String("OK")))
        RaiseError(ShownText(reply, kMaxShownMessage));
    QByteArray plain;
    try {
        // mid(3) skips "OK" and the one character after it.
        plain = Aes256CbcDecrypt(Base64Decode(reply.mid(3).toUtf8()), secrets.replyKey, secrets.replyIV);
    } catch (const KvError&) {
        RaiseError(kDecryptionError);
    }
    // The pad bytes are not examined; only their count must fit the data.
    if (plain.isEmpty())
        RaiseError(kDecryptionError);
    const auto pad = static_cast<uint8_t>(plain.back());
    // A count of 0 chops nothing; a count larger than the data is rejected.
    if (pad > plain.size())
        RaiseError(kDecryptionError);
    plain.chop(pad);
    return AnsiToString(plain);
}

QString KeySvrField(const QString& key, QString& reply)
{
    return GetKeyValue(key, reply, QChar('\t'));
}

QString KeySvrEscape(const QString& text)
{
    return PercentEncodeSp(text);
}

QString PackedVersion(const QString& exeVersion)
{
    uint32_t v = 0;
    if (!exeVersion.isEmpty()) {
        for (const QString& part : exeVersion.split(QChar('.'))) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            v = v * 256 + (ok ? static_cast<uint32_t>(n) : 0);
        }
    }
    return QStringLiteral("%1").arg(v, 8, 16, QChar('0')).toUpper();
}

QString KeySvrMaskField(const QString& reply, const QString& key)
{
    QStringList fields = reply.split(QChar('\t'));
    for (QString& field : fields) {
        // A field matches when it starts with the key text, so with key "a=" a field "ba=..." is
        // left as it is.
        if (field.startsWith(key))
            field = key + QStringLiteral("********");
    }
    return fields.join(QChar('\t'));
}
