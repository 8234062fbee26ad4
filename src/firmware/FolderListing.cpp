#include "firmware/FolderListing.h"

#include "firmware/FirmwareHeader.h"
#include "framework/KvError.h"

#include <QDir>
#include <QFileInfo>

QList<TListedFile> ListFirmwareFolder(const QString& map, const QHash<QString, QDateTime>& known)
{
    QList<TListedFile> listed;
    if (map.isEmpty())
        return listed;
    const QFileInfoList infos =
        QDir(map).entryInfoList({QStringLiteral("*.ehx")}, QDir::Files, QDir::Unsorted);
    listed.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        TListedFile file{info.fileName(), info.lastModified(), std::nullopt, QString()};
        const auto it = known.constFind(file.name);
        if (it == known.constEnd() || *it != file.date) {
            try {
                file.header = ReadFirmwareHeader(map + file.name);
            } catch (const KvError& e) {
                file.error = e.message();
            }
        }
        listed.append(file);
    }
    return listed;
}
