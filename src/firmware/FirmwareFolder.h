#pragma once

#include "firmware/FileInfoRec.h"
#include "firmware/FolderListing.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The firmware files (".ehx") of the downloader's folder, with the header fields of each, as its
// file list shows them. The list's data index is the index into Files().
//
// Take applies a pass over the folder (ListFirmwareFolder, made by the caller, on a worker in the
// window): a full pass rebuilds the list; a quick pass appends files that are new and takes the
// header of a file whose time stamp changed. Files that disappear stay listed until the next full
// pass. ScanFolder and Refresh make the pass and take it in one call (file I/O on the caller's
// thread).
//
// A file whose header cannot be read keeps the values it had; the error goes to the error sink
// (once per change of the file's time stamp). Main thread of its owner only.
class TFirmwareFolder
{
public:
    using TErrorSink = std::function<void(const QString& error)>;

    static constexpr int kColumns = 5; // HWVer, FWVer, Name, Date, Decription

    void SetErrorSink(TErrorSink sink) { m_errors = std::move(sink); }

    // The folder as the picker reports it (ending with "/"); an empty one lists nothing.
    const QString& FWMap() const { return m_fwMap; }

    // Takes a pass over map (a full pass is listed with nothing known). True when the list
    // changed (a file appended or read again; always for a full pass).
    bool Take(const QString& map, const QList<TListedFile>& listed, bool full);
    // The time stamps the list knows, for a quick pass (name -> time stamp).
    QHash<QString, QDateTime> Known() const;

    // Full rescan of map: every matching file in the order the file system lists them, each
    // with its time stamp and header.
    void ScanFolder(const QString& map);
    // The quick pass over map. True when the list changed (a file appended or read again).
    bool Refresh(const QString& map);

    const TFileInfoArr& Files() const { return m_files; }
    int Count() const { return int(m_files.size()); }
    // FWMap followed by the entry's file name.
    QString FilePath(int index) const;
    // The entry's long description as its pane shows it: one line per '|' line, without a line
    // end after the last.
    QString LongDescription(int index) const;
    // The paths of every file the last pass found (for a watcher).
    QStringList ListedPaths() const;

    // The text of one cell of the file list: HWID, FWID, the name without its extension, the
    // date ("-" when not known) and the short description.
    QString CellText(int index, int column) const { return CellText(m_files.at(index), column); }
    static QString CellText(const TFileInfoRec& entry, int column);

private:
    void TakeHeader(TFileInfoRec& entry, const TListedFile& file);

    QString m_fwMap;
    TFileInfoArr m_files;
    QStringList m_present; // the names the last pass found
    TErrorSink m_errors;
};
