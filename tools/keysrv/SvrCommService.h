#pragma once

#include "SrvConfig.h"
#include "SrvRsa.h"

#include <map>
#include <mutex>
#include <string>

// The SvrComm channel of the simulated server: inflates a POSTed body, registers client keys
// (command 1, RSA under the server's key), lists the companies (command 3, sealed with the
// client's key), and answers -2 with its public key to a client it does not know, -3 to bad
// credentials and -4 to an unknown command.
//
// Thread-safe: m_mutex guards the registered client keys.
class TSvrCommService
{
public:
    explicit TSvrCommService(const TSrvConfig& config);

    // The reply body for one request body.
    std::string Handle(const std::string& body);

private:
    std::string Sealed(int32_t code, const std::string& text, const std::string& data,
                       const std::string& key) const;
    std::string Plain(int32_t code, const std::string& text, const std::string& data) const;
    std::string Registration(const std::string& id, const std::string& payload);
    std::string Command(const std::string& id, const std::string& payload);

    const TSrvConfig& m_config;
    TSrvRsa m_rsa;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_clients; // client identifier -> client key
};
