#pragma once

#include "app/KeyBlockSource.h"

class TKeysToolCore;

// The keys-tool core as the terminal core's key-block source: the record parser's "HWID_" entry
// claims the operator's chosen keys for that id and gets the encrypted key block.
class TKeysToolBlockSource : public TKeyBlockSource
{
public:
    explicit TKeysToolBlockSource(TKeysToolCore& keys) : m_keys(keys) {}

    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf) override;

private:
    TKeysToolCore& m_keys;
};
