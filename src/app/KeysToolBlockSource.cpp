/*
 * Forwards each key-block request for an id to the keys-tool core unchanged.
 */
#include "app/KeysToolBlockSource.h"

#include "keys/KeysToolCore.h"

bool TKeysToolBlockSource::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    return m_keys.GetNorvKeys_(HWID, Buf);
}
