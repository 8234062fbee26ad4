/*
 * Compresses and decompresses whole buffers with zlib, and replaces the buffer only after success,
 * so a raised error leaves it as it was.
 */
#include "framework/ZStream.h"

#include "framework/KvError.h"

#include <zlib.h>

void CompressStream(QByteArray& stream)
{
    // compressBound gives the worst-case output size, so compress2 cannot run short of room;
    // afterwards size holds the real length used for the resize.
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(stream.constData()),
                             static_cast<uLong>(stream.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        RaiseError(QStringLiteral("Compression error: %1").arg(QString::fromLatin1(zError(rc))));
    out.resize(static_cast<qsizetype>(size));
    stream = out;
}

void DecompressStream(QByteArray& stream, qsizetype maxSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        RaiseError(QStringLiteral("Decompression error: %1").arg(QString::fromLatin1(zError(Z_MEM_ERROR))));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    zs.avail_in = static_cast<uInt>(stream.size());

    QByteArray out;
    char chunk[1024];
    int rc = Z_OK;
    // Output comes out in 1024-byte chunks until zlib reports the end of the stream.
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - zs.avail_out);
        // An empty input gives Z_BUF_ERROR at once, so it reads as "unexpected end of data".
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended before the stream did.
            const QString why = rc == Z_BUF_ERROR ? QStringLiteral("unexpected end of data")
                                                  : QString::fromLatin1(zs.msg ? zs.msg : zError(rc));
            inflateEnd(&zs);
            RaiseError(QStringLiteral("Decompression error: %1").arg(why));
        }
        // The limit is checked before appending, so out never exceeds maxSize: with maxSize 1500,
        // the second full chunk would make 2048 and raises instead.
        if (out.size() + produced > maxSize) {
            inflateEnd(&zs);
            RaiseError(QStringLiteral("Decompression error: data larger than %1 bytes").arg(maxSize));
        }
        out.append(chunk, produced);
    }
    inflateEnd(&zs);
    stream = out;
}
