#pragma once

#include <QByteArray>
#include <QString>

// Where the terminal window gets the key block for a hardware id: the keys tool claims the keys
// from the key server and builds and encrypts the block.
class TKeyBlockSource
{
public:
    virtual ~TKeyBlockSource() = default;

    // True with the encrypted key block in Buf; false when there is nothing to send. May raise
    // KvError, which the record parser shows as an error line.
    virtual bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) = 0;
};
