/*
 * Answers SvrComm request bodies. Handle inflates the body, splits off a type byte and a 16-byte
 * client identifier, and routes type 2 to Registration and type 3 to Command. Registration stores
 * a client key, sent under the server's RSA key, in m_clients, and Command opens later requests
 * with that key. Each reply is a code, a text and data, compressed, with a leading 0x01 when plain
 * and 0x03 when sealed in an envelope.
 */
#include "SvrCommService.h"

#include "SrvCrypto.h"
#include "SrvEnvelope.h"

#include <stdexcept>

namespace {

constexpr size_t kMaxBody = 1024 * 1024;

std::string ReplyPayload(int32_t code, const std::string& text, const std::string& data)
{
    // Code and text length go out as little-endian 32-bit values, so a code of -2 is sent as FE FF
    // FF FF. The data is not length-prefixed and runs to the end of the payload.
    return Le32(static_cast<uint32_t>(code)) + Le32(static_cast<uint32_t>(text.size())) + text + data;
}

// Reads a length-prefixed piece at pos.
std::string Piece(const std::string& payload, size_t& pos)
{
    const uint32_t length = ReadLe32(payload, pos);
    pos += 4;
    // ReadLe32 has already checked that pos + 4 fits within the payload, so this subtraction
    // cannot wrap.
    if (length > payload.size() - pos)
        throw std::runtime_error("length beyond the payload");
    const std::string piece = payload.substr(pos, length);
    pos += length;
    return piece;
}

} // namespace

TSvrCommService::TSvrCommService(const TSrvConfig& config) : m_config(config) {}

std::string TSvrCommService::Plain(int32_t code, const std::string& text, const std::string& data) const
{
    return SrvCrypto::Compress('\x01' + ReplyPayload(code, text, data));
}

std::string TSvrCommService::Sealed(int32_t code, const std::string& text, const std::string& data,
                                    const std::string& key) const
{
    return SrvCrypto::Compress('\x03' + SealEnvelope(ReplyPayload(code, text, data), key));
}

std::string TSvrCommService::Handle(const std::string& compressed)
{
    std::string body;
    try {
        body = SrvCrypto::Decompress(compressed, kMaxBody);
    } catch (const std::exception& e) {
        return Plain(-1, e.what(), std::string());
    }
    if (body.size() < 17)
        return Plain(-1, "request too short", std::string());
    // Bytes 1 to 16 identify the client; the rest is the payload, which may be empty.
    const std::string id = body.substr(1, 16);
    const std::string payload = body.substr(17);
    switch (body[0]) {
    case 2:
        return Registration(id, payload);
    case 3:
        return Command(id, payload);
    default:
        return Plain(-1, "invalid encryption type", std::string());
    }
}

std::string TSvrCommService::Registration(const std::string& id, const std::string& payload)
{
    try {
        const std::string plain = m_rsa.Decrypt(payload);
        const int32_t command = static_cast<int32_t>(ReadLe32(plain, 0));
        size_t pos = 4;
        Piece(plain, pos); // the machine identity record; the simulation keeps none
        const std::string key = plain.substr(pos);
        if (command != 1)
            return Plain(-4, "command " + std::to_string(command) + " needs the client key", std::string());
        if (key.size() != 16)
            return Plain(-1, "the client key must be 16 bytes", std::string());
        // A second registration from the same identifier replaces the stored key.
        std::lock_guard lock(m_mutex);
        m_clients[id] = key;
        return Plain(0, "key registered", std::string());
    } catch (const std::exception& e) {
        return Plain(-1, e.what(), std::string());
    }
}

std::string TSvrCommService::Command(const std::string& id, const std::string& payload)
{
    std::string key;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_clients.find(id);
        if (it != m_clients.end())
            key = it->second;
    }
    std::string plain;
    try {
        if (key.empty())
            throw std::runtime_error("unknown client");
        plain = OpenEnvelope(payload, key);
    } catch (const std::exception& e) {
        // An unknown client, or an envelope that fails to open, gets a plain -2 reply carrying the
        // public key, so the client can register and retry.
        return Plain(-2, e.what(), m_rsa.PublicKeyDer());
    }
    try {
        const int32_t command = static_cast<int32_t>(ReadLe32(plain, 0));
        size_t pos = 4;
        const std::string credentials = Piece(plain, pos);
        Piece(plain, pos); // the command text; neither known command uses it
        // The credentials must equal company, user and password joined by tabs, exactly.
        const std::string expected =
            m_config.accountCompany + '\t' + m_config.accountUser + '\t' + m_config.svrCommPassword;
        if (credentials != expected)
            return Sealed(-3, "login refused", std::string(), key);
        if (command == 3) {
            std::string list;
            for (const std::string& c : m_config.companies)
                list += c + "\r\n";
            // With the companies {"Norv"}, the text is "1 companies" and the data is "Norv\r\n".
            return Sealed(0, std::to_string(m_config.companies.size()) + " companies", list, key);
        }
        return Sealed(-4, "unknown command " + std::to_string(command), std::string(), key);
    } catch (const std::exception& e) {
        return Sealed(-1, e.what(), std::string(), key);
    }
}
