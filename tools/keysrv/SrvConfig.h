#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One account of the simulated key server: who may log in, and its four allowed/in-use pairs.
struct TSrvCounter
{
    int32_t allowed = 0;
    int32_t inUse = 0;
};

struct TSrvAccount
{
    std::string company;
    std::string user;
    std::string password;
    TSrvCounter norv, otaa, sigfox, abp;
};

// The server's configuration file:
//
//   [account]            one section per account
//   company = Norv
//   user = tester
//   password = 290714
//   norv = 100 3         allowed, then in use
//   otaa = 10 0
//   sigfox = 5 0
//   abp = 2 0
//   [companies]          one company name per line (SvrComm command 3)
//   Norv
//   [server]
//   keylength = 11       bytes of key data GetKeys returns
//   requestkey = ...     overrides of the shared secrets (requestiv, replykey, replyiv,
//                        svrcommpassword)
//
// Blank lines and lines starting with '#' are skipped.
struct TSrvConfig
{
    std::vector<TSrvAccount> accounts;
    std::vector<std::string> companies;
    int keyLength = 11;
    std::string requestKey, requestIV, replyKey, replyIV;
    // The SvrComm channel's one account.
    std::string accountCompany, accountUser, svrCommPassword;
};

// The built-in secrets, one account "Norv"/"tester" with the default password, and the company
// list "Norv"; then the file's values. Throws std::runtime_error for a file it cannot read or a
// line it does not understand.
TSrvConfig LoadSrvConfig(const std::string& fileName);
