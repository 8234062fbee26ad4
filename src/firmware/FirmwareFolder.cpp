/*
 * Keeps the firmware list and merges each folder pass into it. Take matches listed files to
 * entries by name and appends new ones. TakeHeader copies a freshly read header or hands its error
 * to the sink. Known gives a quick pass the time stamps to compare against, and ScanFolder and
 * Refresh run the listing on the calling thread. The remaining methods format one entry for the
 * list, the description pane and the watcher.
 */
#include "firmware/FirmwareFolder.h"

#include "framework/DateText.h"

#include <QFileInfo>
#include <algorithm>

bool TFirmwareFolder::Take(const QString& map, const QList<TListedFile>& listed, bool full)
{
    m_fwMap = map;
    if (full)
        m_files.clear();
    // m_present is rebuilt on every pass, while m_files is emptied only on a full one. After a
    // quick pass, a vanished file stays in m_files but is no longer watched.
    m_present.clear();
    bool changed = full;
    for (const TListedFile& file : listed) {
        m_present.append(file.name);
        auto it = std::find_if(m_files.begin(), m_files.end(),
                               [&](const TFileInfoRec& e) { return e.filename == file.name; });
        // A new entry keeps the "?" defaults and an invalid date until a header or an error is
        // taken for it.
        if (it == m_files.end()) {
            TFileInfoRec entry;
            entry.filename = file.name;
            m_files.append(entry);
            it = m_files.end() - 1;
            changed = true;
        }
        // A file the pass did not read (it was listed against older knowledge) waits for the
        // next pass, which reads it.
        if (it->filedate != file.date && (file.header || !file.error.isEmpty())) {
            // The date is stored even when only an error came back. The next quick pass then finds
            // the file known as it is and does not read it again, so the error is reported once
            // per time stamp.
            it->filedate = file.date;
            TakeHeader(*it, file);
            changed = true;
        }
    }
    return changed;
}

QHash<QString, QDateTime> TFirmwareFolder::Known() const
{
    QHash<QString, QDateTime> known;
    for (const TFileInfoRec& e : m_files)
        known.insert(e.filename, e.filedate);
    return known;
}

void TFirmwareFolder::ScanFolder(const QString& map)
{
    Take(map, ListFirmwareFolder(map, {}), true);
}

bool TFirmwareFolder::Refresh(const QString& map)
{
    return Take(map, ListFirmwareFolder(map, Known()), false);
}

void TFirmwareFolder::TakeHeader(TFileInfoRec& entry, const TListedFile& file)
{
    if (file.header) {
        entry.shortdesc = file.header->shortdesc;
        entry.longdesc = file.header->longdesc;
        entry.FWID = file.header->FWID;
        entry.HWID = file.header->HWID;
    } else if (m_errors) {
        m_errors(file.error);
    }
}

QString TFirmwareFolder::FilePath(int index) const
{
    // No separator is added: FWMap already ends with "/".
    return m_fwMap + m_files.at(index).filename;
}

QString TFirmwareFolder::LongDescription(int index) const
{
    QString text = m_files.at(index).longdesc;
    // CR LF becomes LF and one trailing line end is dropped, e.g. "a\r\nb\r\n" becomes "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QStringList TFirmwareFolder::ListedPaths() const
{
    QStringList paths;
    for (const QString& name : m_present)
        paths.append(m_fwMap + name);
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
        // completeBaseName drops only the last suffix: "x.v2.ehx" shows as "x.v2".
        return QFileInfo(e.filename).completeBaseName();
    case 3: {
        // DateTimeOrDash is used only to tell an unknown date, which gives "-"; a known date is
        // formatted here with seconds.
        const QString dash = DateTimeOrDash(e.filedate);
        return dash == QLatin1String("-") ? dash : e.filedate.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case 4:
        return e.shortdesc;
    default:
        return {};
    }
}
