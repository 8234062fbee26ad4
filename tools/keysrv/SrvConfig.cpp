/*
 * Builds a TSrvConfig from the built-in secrets and then, when a file name is given, from an
 * INI-like file read line by line. A bracketed header switches the current section, and each
 * [account] header appends a fresh account that the following key = value lines fill in. Lines
 * under [companies] are taken whole as names, and [server] lines override the secrets or the key
 * length. A line outside these sections, a line without '=', or an unknown key throws
 * std::runtime_error naming the line number.
 */
#include "SrvConfig.h"

#include "shared/KeySvrDefaults.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Strips spaces, tabs, CR and LF at both ends, so "  norv = 1 2\r" becomes "norv = 1 2"; a line
// made only of such characters gives an empty string.
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Reads two whitespace-separated integers, allowed first and then in use: "100 3" gives {100, 3}.
// Fewer than two numbers throws, and anything after the second is ignored.
TSrvCounter ParseCounter(const std::string& value, int line)
{
    std::istringstream in(value);
    TSrvCounter c;
    if (!(in >> c.allowed >> c.inUse))
        throw std::runtime_error("line " + std::to_string(line) + ": expected two numbers");
    return c;
}

} // namespace

TSrvConfig LoadSrvConfig(const std::string& fileName)
{
    TSrvConfig config;
    config.requestKey = KeySvrDefaults::RequestKey;
    config.requestIV = KeySvrDefaults::RequestIV;
    config.replyKey = KeySvrDefaults::ReplyKey;
    config.replyIV = KeySvrDefaults::ReplyIV;
    config.accountCompany = KeySvrDefaults::SvrCommCompany;
    config.accountUser = KeySvrDefaults::SvrCommUser;
    config.svrCommPassword = KeySvrDefaults::SvrCommPassword;
    // Without a file the result holds one account, with a norv pair of 100 allowed and the other
    // three pairs at 10, and the company list "Norv". With a file neither is added, so the file
    // must list every account and company itself; only the secrets keep their defaults.
    if (fileName.empty()) {
        TSrvAccount account{"Norv",  "tester", KeySvrDefaults::AccountPassword, {100, 0}, {10, 0},
                            {10, 0}, {10, 0}};
        config.accounts.push_back(account);
        config.companies = {"Norv"};
        return config;
    }

    std::ifstream in(fileName);
    if (!in)
        throw std::runtime_error("cannot read " + fileName);
    std::string section;
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            if (section == "account")
                config.accounts.emplace_back();
            continue;
        }
        if (section == "companies") {
            config.companies.push_back(line);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("line " + std::to_string(lineNo) + ": expected key = value");
        // Keys are matched exactly after trimming, so they must be lower case; the value keeps any
        // inner spaces.
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (section == "account" && !config.accounts.empty()) {
            TSrvAccount& a = config.accounts.back();
            std::map<std::string, std::string*> texts = {
                {"company", &a.company}, {"user", &a.user}, {"password", &a.password}};
            std::map<std::string, TSrvCounter*> counters = {
                {"norv", &a.norv}, {"otaa", &a.otaa}, {"sigfox", &a.sigfox}, {"abp", &a.abp}};
            if (texts.count(key))
                *texts[key] = value;
            else if (counters.count(key))
                *counters[key] = ParseCounter(value, lineNo);
            else
                throw std::runtime_error("line " + std::to_string(lineNo) + ": unknown key " + key);
        } else if (section == "server") {
            std::map<std::string, std::string*> texts = {{"requestkey", &config.requestKey},
                                                         {"requestiv", &config.requestIV},
                                                         {"replykey", &config.replyKey},
                                                         {"replyiv", &config.replyIV},
                                                         {"svrcommpassword", &config.svrCommPassword}};
            // std::stoi reports a non-numeric or out-of-range value as std::invalid_argument or
            // std::out_of_range, not as std::runtime_error.
            if (key == "keylength")
                config.keyLength = std::stoi(value);
            else if (texts.count(key))
                *texts[key] = value;
            else
                throw std::runtime_error("line " + std::to_string(lineNo) + ": unknown key " + key);
        } else {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": outside a known section");
        }
    }
    return config;
}
