/*
 * Frames texts for the single-instance socket and reads them back: the encoders prefix each UTF-8
 * text with its byte count, and the reader buffers bytes until a whole frame is there.
 */
#include "framework/InstanceMessage.h"

#include "framework/KvError.h"

#include <QtEndian>

QByteArray EncodeInstanceText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(4, '\0');
    // "1" encodes as 00 00 00 01 followed by the byte '1'; the count is in UTF-8 bytes, not
    // characters.
    qToBigEndian<quint32>(static_cast<quint32>(utf8.size()), out.data());
    out.append(utf8);
    return out;
}

QByteArray EncodeInstanceBatch(const QStringList& arguments)
{
    QByteArray out = EncodeInstanceText(QStringLiteral("1"));
    for (const QString& arg : arguments)
        out.append(EncodeInstanceText(arg));
    out.append(EncodeInstanceText(QStringLiteral("2")));
    return out;
}

void TInstanceTextReader::Append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

bool TInstanceTextReader::Next(QString& text)
{
    if (m_buffer.size() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // The limit is checked as soon as the four length bytes arrive, before waiting for the body.
    if (length > static_cast<quint32>(kInstanceMaxText))
        throw KvError(QStringLiteral("Hand-over text too long (%1 bytes)").arg(length));
    if (m_buffer.size() < 4 + static_cast<qsizetype>(length))
        return false;
    text = QString::fromUtf8(m_buffer.constData() + 4, static_cast<qsizetype>(length));
    m_buffer.remove(0, 4 + static_cast<qsizetype>(length));
    return true;
}
