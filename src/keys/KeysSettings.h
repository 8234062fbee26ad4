#pragma once

#include <QString>

// The key-server settings in the settings file, with their defaults.
namespace KeysSettings {

// [SvrComm] URL: host and port of the SvrComm channel, without a scheme. Read at every SvrComm
// command and written back at once, so the file holds the default after the first command.
QString SvrCommAddress();
// [SvrComm] ConnectTimeout (ms, default 3000) and Timeout (ms for the whole exchange, default 30000);
// a value of 0 or less means the default, so no setting removes the limit.
int SvrCommConnectTimeoutMs();
int SvrCommTimeoutMs();

// [KeysTool] URL1 and URL2: base URLs of the KeySvr channel; each read writes the value back.
QString KeyserverUrl1();
QString KeyserverUrl2();
// [KeysTool] Timeout: bound of a KeySvr request as a whole, in ms (default 30000; 0 or less: the
// default).
int KeySvrTimeoutMs();

// [KeysTool] ListenAddress (default 127.0.0.1) and ListenPort (default 3001) of the key-generator
// listener; "0.0.0.0" opens it to every interface.
QString ListenAddress();
int ListenPort();

} // namespace KeysSettings
