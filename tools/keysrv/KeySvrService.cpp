/*
 * Serves the key server's requests. Each query is URL-decoded, base64-decoded and
 * AES-256-CBC-decrypted into a tab-separated command, which runs under one mutex. The answer is
 * "OK " plus the sealed reply, or a plain "ERR" line. Login hands out a random nonzero token
 * mapped to an account index, and GetToolInfo and GetKeys require that token in field a. GetKeys
 * counts claims against each account's per-kind allowances held in the shared config, and appends
 * each request to a journal file when one is set.
 */
#include "KeySvrService.h"

#include "SrvCrypto.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

std::string HexToken(uint32_t token)
{
    char text[9];
    // Eight upper-case hex digits, zero-padded: 255 becomes "000000FF".
    std::snprintf(text, sizeof text, "%08X", token);
    return text;
}

// The first tab-separated part is the command name. Each later part with "=" in second place
// becomes a field under its one-character key, and the first of any duplicates wins. For example,
// "GetKeys\ta=00000001\tc=10100" gives name GetKeys with fields a and c.
std::map<std::string, std::string> Fields(const std::string& command, std::string& name)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    bool first = true;
    // The "<=" runs the loop once more after the last tab, so a trailing tab yields an empty final
    // part. An empty command still sets name to "".
    while (start <= command.size()) {
        size_t end = command.find('\t', start);
        if (end == std::string::npos)
            end = command.size();
        const std::string part = command.substr(start, end - start);
        if (first)
            name = part;
        else if (part.size() >= 2 && part[1] == '=' && !fields.count(part.substr(0, 1)))
            fields[part.substr(0, 1)] = part.substr(2);
        first = false;
        start = end + 1;
    }
    return fields;
}

std::string Counter(char key, int32_t v)
{
    return std::string(1, key) + "=" + std::to_string(v);
}

} // namespace

TKeySvrService::TKeySvrService(TSrvConfig& config, std::string journal)
    : m_config(config), m_journal(std::move(journal))
{
}

std::string TKeySvrService::Seal(const std::string& plain) const
{
    // Only OK replies are encrypted, under the reply key and IV. Error lines go out plain.
    return "OK " +
           SrvCrypto::Base64Encode(SrvCrypto::Aes256CbcEncrypt(plain, m_config.replyKey, m_config.replyIV));
}

std::string TKeySvrService::Handle(const std::string& rawQuery)
{
    std::string command;
    // Every failure in the decode and decrypt chain gives the same error. This work runs before
    // the lock is taken.
    try {
        command = SrvCrypto::Aes256CbcDecrypt(SrvCrypto::Base64Decode(SrvCrypto::UrlDecode(rawQuery)),
                                              m_config.requestKey, m_config.requestIV);
    } catch (const std::exception&) {
        return "ERR cannot decrypt the request";
    }
    // The lock serializes access to the token table and to the account counters.
    std::lock_guard lock(m_mutex);
    return Run(command);
}

std::string TKeySvrService::Run(const std::string& command)
{
    std::string name;
    std::map<std::string, std::string> f = Fields(command, name);
    if (name == "Login")
        return Login(f);
    uint32_t token = 0;
    try {
        // A missing field a reads as an empty string, which stoul rejects.
        token = static_cast<uint32_t>(std::stoul(f["a"], nullptr, 16));
    } catch (const std::exception&) {
        return "ERR bad token";
    }
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end())
        return "ERR unknown token";
    // A token maps to an index into m_config.accounts.
    TSrvAccount& account = m_config.accounts[it->second];
    if (name == "GetToolInfo")
        return GetToolInfo(account);
    if (name == "GetKeys")
        return GetKeys(account, f);
    return "ERR unknown command " + name;
}

std::string TKeySvrService::Login(std::map<std::string, std::string>& f)
{
    for (size_t i = 0; i < m_config.accounts.size(); ++i) {
        const TSrvAccount& a = m_config.accounts[i];
        // Fields a, b and c are compared with company, user and password.
        if (a.company == f["a"] && a.user == f["b"] && a.password == f["c"]) {
            uint32_t token = 0;
            // Draws again until the token is nonzero and unused, since 0 is the failed-login
            // answer.
            while (token == 0 || m_tokens.count(token)) {
                const std::string r = SrvCrypto::RandomBytes(4);
                token = static_cast<uint32_t>(static_cast<unsigned char>(r[0])) << 24 |
                        static_cast<uint32_t>(static_cast<unsigned char>(r[1])) << 16 |
                        static_cast<uint32_t>(static_cast<unsigned char>(r[2])) << 8 |
                        static_cast<unsigned char>(r[3]);
            }
            m_tokens[token] = i;
            return Seal("a=" + HexToken(token));
        }
    }
    // A failed login still answers OK, with token 00000000.
    return Seal("a=" + HexToken(0));
}

std::string TKeySvrService::GetToolInfo(TSrvAccount& a)
{
    // Pairs each kind's allowance with its use: b/c Sigfox, d/e OTAA, f/g ABP, h/i Norv.
    return Seal(Counter('b', a.sigfox.allowed) + '\t' + Counter('c', a.sigfox.inUse) + '\t' +
                Counter('d', a.otaa.allowed) + '\t' + Counter('e', a.otaa.inUse) + '\t' +
                Counter('f', a.abp.allowed) + '\t' + Counter('g', a.abp.inUse) + '\t' +
                Counter('h', a.norv.allowed) + '\t' + Counter('i', a.norv.inUse));
}

std::string TKeySvrService::GetKeys(TSrvAccount& a, std::map<std::string, std::string>& f)
{
    const std::string flags = f["c"];
    // Field c must be exactly five characters, each 0 or 1.
    if (flags.size() != 5 || flags.find_first_not_of("01") != std::string::npos)
        return "ERR bad claim flags";
    // Flag order: Sigfox, LoRa ABP (pool), LoRa OTAA, Norv, LoRa ABP (automatic, from no pool).
    TSrvCounter* pools[5] = {&a.sigfox, &a.abp, &a.otaa, &a.norv, nullptr};
    std::string granted;
    for (int i = 0; i < 5; ++i) {
        bool grant = flags[static_cast<size_t>(i)] == '1';
        // A kind with a pool is granted only while inUse is below allowed, and each grant takes
        // one. With allowed 3 and inUse 3, a flag of 1 gives 0. The fifth flag has no pool and is
        // granted as asked.
        if (grant && pools[i]) {
            grant = pools[i]->inUse < pools[i]->allowed;
            if (grant)
                ++pools[i]->inUse;
        }
        granted += grant ? '1' : '0';
    }
    // A new random key of keyLength bytes, written as hex, is made for every request, whatever was
    // granted.
    const std::string key = SrvCrypto::Hex(SrvCrypto::RandomBytes(static_cast<size_t>(m_config.keyLength)));
    if (!m_journal.empty()) {
        // The journal is opened in append mode for each request. If it cannot be opened, the
        // stream fails silently and nothing is written.
        std::ofstream out(m_journal, std::ios::app);
        out << "hwid=" << f["b"] << "\tflags=" << flags << "\tgranted=" << granted << "\tappeui=" << f["d"]
            << "\temail=" << f["e"] << "\tf=" << f["f"] << "\tkey=" << key << '\n';
    }
    // The counters here use a different letter order from GetToolInfo: a Sigfox, b ABP, c OTAA, d
    // Norv, then the key in e.
    return Seal(Counter('a', a.sigfox.inUse) + '\t' + Counter('b', a.abp.inUse) + '\t' +
                Counter('c', a.otaa.inUse) + '\t' + Counter('d', a.norv.inUse) + "\te=" + key);
}
