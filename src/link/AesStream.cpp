/*
 * Wraps a byte stream in an envelope of AES-128 blocks and unwraps it again. Encryption appends
 * the content's uninverted CRC register to the content, prefixes the total length, and encrypts in
 * 16-byte pieces with zero padding. Decryption checks the length field against the bytes present,
 * decrypts only the blocks that field covers, and compares the checksum after putting the content
 * into stream.
 */
#include "link/AesStream.h"

#include "framework/KvError.h"
#include "link/Crc32.h"

#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

const QString kEncryptError = QStringLiteral("AES Encrypting error: ");
const QString kDecryptError = QStringLiteral("AES Decrypting error: ");

uint32_t EnvelopeCrc(QByteArrayView content)
{
    uint32_t crc = 0xFFFFFFFFu;
    CrcUpdate(crc, content);
    return crc;
}

void AppendLe32(QByteArray& out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

void AesEncryptStream(QByteArray& stream, const TAesKey& key)
{
    // Keeps content plus its 4-byte CRC within the signed 32-bit length field.
    if (stream.size() > std::numeric_limits<int32_t>::max() - 4)
        RaiseError(kEncryptError + QStringLiteral("content of %1 bytes is too large").arg(stream.size()));
    QByteArray plain = stream;
    AppendLe32(plain, EnvelopeCrc(stream));
    const auto length = static_cast<uint32_t>(plain.size());

    QByteArray envelope;
    envelope.reserve(4 + (plain.size() + 15) / 16 * 16);
    AppendLe32(envelope, length);
    for (qsizetype k = 0; k < plain.size(); k += 16) {
        // Zero-initialised, so the last short piece goes out padded with zeros. For example, 10
        // content bytes give length 14, one block and a 20-byte envelope.
        TAesBlock block{};
        const qsizetype piece = std::min<qsizetype>(16, plain.size() - k);
        std::copy_n(plain.constData() + k, piece, block.begin());
        AesEncrypt(block, key);
        envelope.append(reinterpret_cast<const char*>(block.data()), 16);
    }
    stream = envelope;
}

void AesDecryptStream(QByteArray& stream, const TAesKey& key)
{
    if (stream.size() < 4)
        RaiseError(
            kDecryptError +
            QStringLiteral("the envelope has %1 bytes, too few for its length field").arg(stream.size()));
    const int32_t length = qFromLittleEndian<int32_t>(stream.constData());
    // The content's checksum alone takes 4 bytes, so a smaller length is no envelope.
    if (length < 4)
        RaiseError(kDecryptError + QStringLiteral("length field %1 is below 4").arg(length));
    // Rounds up to whole blocks in qsizetype, so adding 15 to a length near the int32 maximum
    // cannot overflow. For example, length 14 needs 16 bytes, so the stream must hold at least 20.
    const qsizetype blockBytes = (qsizetype(length) + 15) / 16 * 16;
    if (blockBytes > stream.size() - 4)
        RaiseError(kDecryptError +
                   QStringLiteral("length field %1 needs %2 bytes of blocks, but only %3 follow")
                       .arg(length)
                       .arg(blockBytes)
                       .arg(stream.size() - 4));

    QByteArray plain;
    plain.reserve(length);
    for (qsizetype k = 0; k < length; k += 16) {
        TAesBlock block;
        std::copy_n(stream.constData() + 4 + k, 16, block.begin());
        AesDecrypt(block, key);
        // Each block is decrypted in full, but only the bytes up to length are kept, so plain ends
        // up exactly length bytes long with the CRC as its last four.
        plain.append(reinterpret_cast<const char*>(block.data()), std::min<qsizetype>(16, length - k));
    }
    const QByteArrayView content(plain.constData(), length - 4);
    const uint32_t stored = qFromLittleEndian<uint32_t>(plain.constData() + length - 4);
    const uint32_t computed = EnvelopeCrc(content);
    // Assigned before the comparison, so a CRC mismatch raises with the decrypted content already
    // in stream.
    stream = content.toByteArray();
    if (computed != stored)
        RaiseError(kDecryptError + QStringLiteral("Wrong CRC"));
}
