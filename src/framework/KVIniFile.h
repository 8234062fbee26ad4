#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A settings file with the semantics of a Windows profile file. Section and key names match
// without case; values are stored without quotes. Every read looks at the file's identity (inode,
// size, times) and parses it again only when it changed, so the file is read once per change, not
// once per key; every write reaches the file at once (written to a temporary file, then renamed),
// so several objects on one file, several threads and other programs always see each other's
// values. A file that exists but cannot be read (no permission, a folder, a FIFO, larger than
// 256 MiB) makes reads and writes raise KvError; it is never taken as empty nor written over. Lines the
// program does not own - comments, blank lines, unknown sections and keys - keep their place.
//
// Thread safety: writes to one path are serialised by a per-path mutex shared by all objects
// in the process (taken after the path registry's, which is released first); the cache of parsed
// files has one mutex of its own, held only to look up or store an entry and never while a file
// is read. A rename makes every read see a whole file.
class TKVIniFile
{
public:
    explicit TKVIniFile(QString fileName);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;
    QDateTime ReadDateTime(const QString& section, const QString& key, const QDateTime& def) const;

    // Each write raises KvError naming the file when the system refuses it.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteDateTime(const QString& section, const QString& key, const QDateTime& value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names in file order
    QStringList ReadSections() const;
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

private:
    template <typename Edit>
    void Modify(Edit edit);

    QString m_fileName;
};

// How often a settings file was read and parsed in this process (tests and benchmarks).
qint64 SettingsFileParses();

// Float text as the settings write it: "." as decimal separator, up to 15 significant digits.
QString FloatToText(double value);
