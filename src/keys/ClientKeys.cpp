/*
 * Loads or creates the installation's 16-byte client key and identifier, kept together as one
 * 32-byte record file. Load reads the record until something valid is loaded or Forget clears it.
 * It puts this machine's volume serial into identifier bytes 4 to 7. When renewing, or when
 * nothing valid was read, it draws new random bytes, mixes a time stamp into the key and writes
 * the record with owner-only permissions.
 */
#include "keys/ClientKeys.h"

#include "framework/Clock.h"
#include "framework/DayCount.h"
#include "framework/KvError.h"
#include "framework/ProgramPath.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kRecordSize = 32;

void SetVolumeSerial(QByteArray& id, uint32_t serial)
{
    // Writes four bytes at offset 4, so id must already hold at least 8 bytes.
    qToLittleEndian(serial, id.data() + 4);
}

QByteArray RandomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<uint8_t*>(out.data()), count) != 1)
        RaiseError(QStringLiteral("No random bytes for a new client key"));
    return out;
}

[[noreturn]] void WriteFailed(const QString& path)
{
    RaiseError(QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

void WriteRecord(const QString& path, const QByteArray& record)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        WriteFailed(path);
    // An existing record keeps no wider access than a new one.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype done = 0;
    while (ok && done < record.size()) {
        // A partial write continues from done; a write of 0 bytes ends the loop as a failure
        // instead of repeating forever.
        const ssize_t n = ::write(fd, record.constData() + done, static_cast<size_t>(record.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // close can change errno, so the error of the failing write is kept for the message.
    const int savedErrno = errno;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        errno = savedErrno;
        WriteFailed(path);
    }
}

} // namespace

TClientKeys& TClientKeys::Instance()
{
    static TClientKeys keys;
    return keys;
}

QString TClientKeys::RecordPath()
{
    const QString settings = SettingsPath();
    // The suffix is appended to the file path itself, not joined as a directory entry.
    return (QFileInfo::exists(settings) ? settings : ProgramPath()) + QStringLiteral(":keys.bin");
}

void TClientKeys::Load(bool renew, uint32_t volumeSerial)
{
    const QString path = RecordPath();
    if (!Loaded()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Asking for one byte more than a record tells a longer file apart; only exactly 32
            // bytes are used, and anything else leaves the keys unloaded so a new record is made.
            const QByteArray record = file.read(kRecordSize + 1);
            if (record.size() == kRecordSize) {
                m_key = record.left(16);
                m_id = record.mid(16);
                // The serial is replaced in memory only; the file keeps the bytes it was written
                // with.
                SetVolumeSerial(m_id, volumeSerial);
            }
        }
    }
    if (!renew && Loaded())
        return;

    QByteArray key = RandomBytes(16);
    QByteArray id = RandomBytes(16);
    // Mixed with the local time as a day count, as the keys of the Windows program are.
    const double now = DateTimeToDays(Clock::currentDateTime());
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof now);
    // The day count's IEEE double bits are copied out and stored little-endian, and key byte i is
    // XORed with stamp[i % 8], so each stamp byte touches two key bytes.
    std::memcpy(&bits, &now, sizeof bits);
    char stamp[8];
    qToLittleEndian(bits, stamp);
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<char>(key[i] ^ stamp[i % 8]);
    SetVolumeSerial(id, volumeSerial);
    // The record is written before the members change, so a failed write raises and leaves the
    // previously loaded keys in place.
    WriteRecord(path, key + id);
    m_key = key;
    m_id = id;
}

void TClientKeys::Forget()
{
    m_key.clear();
    m_id.clear();
}
