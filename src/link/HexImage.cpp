/*
 * Loads Intel HEX records from firmware text into a fixed-size image filled with 0xFF. The loader
 * resets the image on construction, then walks the lines. Each record is validated, and data
 * records are copied at segment base plus offset while the loaded range and counts are kept.
 * Progress, the first kMaxPublishedHexErrors errors and the totals go to the publish sink.
 */
#include "link/HexImage.h"

#include "framework/Colors.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/TextFileCodec.h"
#include "link/EhxFile.h"

#include <QStringList>
#include <algorithm>

namespace {

QString Hex6(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

class THexLoader
{
public:
    THexLoader(THexImage& image, const THexLineSink& publish) : m_image(image), m_publish(publish)
    {
        // 0xFF marks bytes no record wrote. MinAddr starts high and MaxAddr at 0, so the first
        // data record sets both.
        m_image.HexImg = QByteArray(kHexImageSize, char(0xFF));
        m_image.MinAddr = 0x7FFFFFFF;
        m_image.MaxAddr = 0;
        m_image.Errors = 0;
        m_image.Skipped = 0;
    }

    void Load(const QString& text)
    {
        ForEachEhxLine(text, [this](QStringView line) {
            if (!line.startsWith(u':'))
                return true;
            try {
                Record(line);
            } catch (const KvError& e) {
                ++m_errors;
                // Only the first kMaxPublishedHexErrors errors are shown, and one notice marks the
                // point where showing stops; every error is still counted.
                if (m_errors <= kMaxPublishedHexErrors)
                    m_publish(e.message(), clRed);
                if (m_errors == kMaxPublishedHexErrors + 1)
                    m_publish(QStringLiteral("Further errors are counted but not shown"), clRed);
            }
            return true;
        });
        m_image.Skipped = m_skipped;
        if (m_skipped > 0)
            m_publish(QStringLiteral("Skipped %1 bytes at or past the end of the image (%2)")
                          .arg(m_skipped)
                          .arg(Hex6(kHexImageSize)),
                      clRed);
        m_publish(QStringLiteral("Bytes  %1[%2..%3]")
                      .arg(m_loaded)
                      .arg(Hex6(m_image.MinAddr), Hex6(m_image.MaxAddr - 1)),
                  clBlack);
        m_image.Errors = m_errors;
        m_publish(QStringLiteral("Errors %1").arg(m_errors), clBlack);
    }

private:
    void Record(QStringView line)
    {
        QByteArray rec;
        const int size = HexToBytes(line.mid(1).toString(), rec); // -1 for an odd number of digits
        // An odd digit count gives -1 and is caught here too. Five bytes is the smallest record:
        // length, two address bytes, type and checksum.
        if (size < 5)
            RaiseError(QStringLiteral("Hexrecord too small"));
        const auto* b = reinterpret_cast<const uint8_t*>(rec.constData());
        // The length byte counts data bytes only. A record with 3 data bytes must decode to 8
        // bytes.
        if (b[0] + 5 != size)
            RaiseError(QStringLiteral("HexRecord invalid size"));
        // All bytes including the checksum must sum to zero modulo 256.
        uint8_t sum = 0;
        for (int i = 0; i < size; ++i)
            sum = static_cast<uint8_t>(sum + b[i]);
        if (sum != 0)
            RaiseError(QStringLiteral("HexRecord invalid CS"));

        switch (b[3]) {
        case 0:
            Data(b);
            break;
        case 1:
            if (size != 5)
                RaiseError(QStringLiteral("Hexrecord 1 invalid size"));
            m_publish(QStringLiteral("Eof"), clGreen);
            break;
        case 2:
            if (size != 7)
                RaiseError(QStringLiteral("Hexrecord 2 invalid size"));
            // Type 2 sets a segment base of its value times 16. For example, 0x1234 gives base
            // 0x12340, which is added to every later data address.
            m_segmentBase = (uint32_t(b[4]) * 256 + b[5]) * 16;
            break;
        default: // extended linear address and others: not used by this device
            break;
        }
    }

    void Data(const uint8_t* b)
    {
        const uint32_t address = uint32_t(b[1]) * 256 + b[2] + m_segmentBase;
        const uint32_t n = b[0];
        // A record is skipped whole when it reaches the image's last byte or beyond; its bytes
        // count as skipped, not loaded.
        if (address + n >= kHexImageSize) {
            m_skipped += n;
            return;
        }
        std::copy_n(b + 4, n, reinterpret_cast<uint8_t*>(m_image.HexImg.data()) + address);
        m_loaded += n;
        m_image.MaxAddr = std::max(m_image.MaxAddr, address + n);
        m_image.MinAddr = std::min(m_image.MinAddr, address);
    }

    THexImage& m_image;
    const THexLineSink& m_publish;
    uint32_t m_segmentBase = 0;
    int64_t m_loaded = 0;
    int64_t m_errors = 0;
    int64_t m_skipped = 0;
};

} // namespace

void LoadHexImage(const QString& fileName, THexImage& image, const THexLineSink& publish)
{
    THexLoader loader(image, publish);
    loader.Load(DecodeTextFile(ReadEhxBytes(fileName)));
}

void LoadHexText(const QString& text, THexImage& image, const THexLineSink& publish)
{
    THexLoader loader(image, publish);
    loader.Load(text);
}
