#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One firmware file of the downloader's list.
struct TFileInfoRec
{
    QString filename;                        // name without the folder
    QDateTime filedate;                      // the file's last-write time; invalid until known
    QString shortdesc = QStringLiteral("?"); // header field 'S'
    QString longdesc;                        // header lines '|', each followed by CR LF
    QString FWID = QStringLiteral("?");      // header field 'F', the firmware version
    QString HWID = QStringLiteral("?");      // header field 'H', the hardware version
};

using TFileInfoArr = QList<TFileInfoRec>;
