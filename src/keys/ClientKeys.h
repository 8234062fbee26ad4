#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The installation's SvrComm client key and client identifier (16 bytes each), kept in the
// 32-byte record "<settings file>:keys.bin" (mode 0600) beside the settings file, or beside the
// program file while there is no settings file. Identifier bytes 4 to 7 always hold the volume
// serial of the machine that runs the tool, little-endian; the record keeps them as they were made.
//
// One process-wide instance; only the thread that runs SvrComm commands (the main thread) uses it.
class TClientKeys
{
public:
    static TClientKeys& Instance();

    // Loads the record once; with renew, or when nothing could be loaded, makes a new key and
    // identifier and writes the record. Raises KvError when the record cannot be written.
    void Load(bool renew, uint32_t volumeSerial);

    const QByteArray& Key() const { return m_key; }
    const QByteArray& Id() const { return m_id; }
    bool Loaded() const { return m_key.size() == 16 && m_id.size() == 16; }

    // Forgets what was loaded, so the next Load reads the record again (tests, a new settings file).
    void Forget();

    static QString RecordPath();

private:
    TClientKeys() = default;

    QByteArray m_key;
    QByteArray m_id;
};

// SvrCommand's step, under the name the client uses.
inline void LoadClientKeys(bool renew, uint32_t volumeSerial)
{
    TClientKeys::Instance().Load(renew, volumeSerial);
}
