/*
 * Encodes and strictly decodes Base64 through OpenSSL's EVP block functions. Decoding checks the
 * length, padding and alphabet itself before handing the text to OpenSSL.
 */
#include "keys/Base64.h"

#include "framework/KvError.h"

#include <openssl/evp.h>

namespace {

bool InAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

QByteArray Base64Encode(QByteArrayView bytes)
{
    // Four characters for each started group of three bytes, plus one for the terminating NUL that
    // EVP_EncodeBlock writes; resize then drops the NUL. For example, 5 bytes reserve 9 and keep
    // 8.
    QByteArray out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int len =
        EVP_EncodeBlock(reinterpret_cast<uint8_t*>(out.data()),
                        reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(len);
    return out;
}

QByteArray Base64Decode(QByteArrayView text)
{
    // EVP_DecodeBlock skips blanks and ignores padding counts, so the text is checked here first.
    if (text.size() % 4 != 0)
        RaiseError(QStringLiteral("Base64 text is truncated"));
    qsizetype pad = 0;
    // Only trailing '=' count as padding; an '=' anywhere else fails the alphabet check below.
    if (!text.isEmpty() && text.back() == '=')
        pad = text.size() >= 2 && text.at(text.size() - 2) == '=' ? 2 : 1;
    for (qsizetype i = 0; i < text.size() - pad; ++i) {
        if (!InAlphabet(text.at(i)))
            RaiseError(QStringLiteral("Base64 text holds a character outside its alphabet"));
    }
    if (text.isEmpty())
        return {};
    // EVP_DecodeBlock yields three bytes for every four characters, padding included, so 8
    // characters ending in "==" give 6 bytes and chop(2) keeps 4.
    QByteArray out(text.size() / 4 * 3, '\0');
    const int len =
        EVP_DecodeBlock(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<int>(text.size()));
    // A negative length is OpenSSL's decode failure; any other count than three per four
    // characters is treated the same.
    if (len < 0 || len != out.size())
        RaiseError(QStringLiteral("Base64 text cannot be decoded"));
    out.chop(pad);
    return out;
}
