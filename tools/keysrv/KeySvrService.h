#pragma once

#include "SrvConfig.h"

#include <map>
#include <mutex>
#include <string>

// The KeySvr channel of the simulated server: decrypts the query of a GET /KeySvr?, runs Login,
// GetToolInfo or GetKeys on the accounts, and answers "OK " and the encrypted reply, or a plain
// "ERR ..." text. GetKeys appends what it issued to the journal, one line per device:
// "hwid=...<TAB>flags=...<TAB>granted=...<TAB>appeui=...<TAB>email=...<TAB>f=...<TAB>key=<hex>".
//
// Thread-safe: m_mutex guards the accounts, the tokens and the journal (httplib runs handlers on
// several threads).
class TKeySvrService
{
public:
    TKeySvrService(TSrvConfig& config, std::string journal);

    std::string Handle(const std::string& rawQuery);

private:
    std::string Run(const std::string& command);
    std::string Login(std::map<std::string, std::string>& f);
    std::string GetToolInfo(TSrvAccount& a);
    std::string GetKeys(TSrvAccount& a, std::map<std::string, std::string>& f);
    std::string Seal(const std::string& plain) const;

    TSrvConfig& m_config;
    std::string m_journal;
    std::mutex m_mutex;
    std::map<uint32_t, size_t> m_tokens; // token -> account index
};
