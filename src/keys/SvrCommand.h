#pragma once

#include "framework/HttpClient.h"
#include "keys/KeysLog.h"
#include "keys/SvrCommExchange.h"

#include <functional>
#include <optional>

// What a SvrComm command needs from the rest of the program.
struct TSvrCommEnv
{
    THttpClient* http = nullptr;
    QString password;                       // the SvrComm account's password
    std::function<QString()> machineInfo;   // the machine identity record, at the moment of the call
    std::function<uint32_t()> volumeSerial; // goes into identifier bytes 4 to 7
};

// Runs one numbered command with the installation's client key. When the server does not know
// the key (-2) a new one is made, registered with the server's RSA key, and the command is tried
// once more. Logs one outcome line for codes 0 to -4. Returns the reply, or nothing when an
// exchange failed (already logged). Raises KvError when the client-key record cannot be written.
std::optional<TSvrCommReply> SvrCommand(int32_t number, const QString& text, const QByteArray& input,
                                        const TKeysLog& log, const TSvrCommEnv& env);
