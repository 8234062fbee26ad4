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
    // The suffix is compared here: a name filter would build its pattern at every listing, and
    // the folder is listed two or three times a second while the downloader is shown.
    const QFileInfoList infos = QDir(map).entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        if (!info.fileName().endsWith(QLatin1String(".ehx"), Qt::CaseInsensitive))
            continue;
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
