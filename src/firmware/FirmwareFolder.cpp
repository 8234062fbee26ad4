#include "firmware/FirmwareFolder.h"

#include "firmware/FirmwareHeader.h"
#include "framework/DateText.h"
#include "framework/KvError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kPattern = QStringLiteral("*.ehx");

} // namespace

QList<TFirmwareFolder::TListed> TFirmwareFolder::List() const
{
    QList<TListed> listed;
    // An empty folder text would list the working folder: it lists nothing.
    if (m_fwMap.isEmpty())
        return listed;
    const QFileInfoList infos = QDir(m_fwMap).entryInfoList({kPattern}, QDir::Files, QDir::Unsorted);
    listed.reserve(infos.size());
    for (const QFileInfo& info : infos)
        listed.append({info.fileName(), info.lastModified()});
    return listed;
}

void TFirmwareFolder::ScanFolder(const QString& map)
{
    m_fwMap = map;
    m_files.clear();
    for (const TListed& file : List()) {
        TFileInfoRec entry;
        entry.filename = file.name;
        entry.filedate = file.date;
        ReadFileInfo(entry);
        m_files.append(entry);
    }
}

bool TFirmwareFolder::Refresh(const QString& map)
{
    m_fwMap = map;
    bool changed = false;
    for (const TListed& file : List()) {
        auto it = std::find_if(m_files.begin(), m_files.end(),
                               [&](const TFileInfoRec& e) { return e.filename == file.name; });
        if (it == m_files.end()) {
            TFileInfoRec entry;
            entry.filename = file.name;
            m_files.append(entry);
            it = m_files.end() - 1;
        }
        if (it->filedate != file.date) {
            it->filedate = file.date;
            ReadFileInfo(*it);
            changed = true;
        }
    }
    return changed;
}

void TFirmwareFolder::ReadFileInfo(TFileInfoRec& entry)
{
    const QString path = m_fwMap + entry.filename;
    try {
        const TEhxHeader header = ReadFirmwareHeader(path);
        entry.shortdesc = header.shortdesc;
        entry.longdesc = header.longdesc;
        entry.FWID = header.FWID;
        entry.HWID = header.HWID;
    } catch (const KvError& e) {
        if (m_errors)
            m_errors(e.message());
    }
}

QString TFirmwareFolder::FilePath(int index) const
{
    return m_fwMap + m_files.at(index).filename;
}

QString TFirmwareFolder::LongDescription(int index) const
{
    QString text = m_files.at(index).longdesc;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QStringList TFirmwareFolder::ListedPaths() const
{
    QStringList paths;
    for (const TListed& file : List())
        paths.append(m_fwMap + file.name);
    return paths;
}

QString TFirmwareFolder::CellText(const TFileInfoRec& e, int column)
{
    switch (column) {
    case 0:
        return e.HWID;
    case 1:
        return e.FWID;
    case 2:
        return QFileInfo(e.filename).completeBaseName();
    case 3: {
        const QString dash = DateTimeOrDash(e.filedate);
        return dash == QLatin1String("-") ? dash : e.filedate.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case 4:
        return e.shortdesc;
    default:
        return {};
    }
}
