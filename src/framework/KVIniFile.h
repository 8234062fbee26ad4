#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// A settings file with the semantics of a Windows profile file. Section and key names match
// without case; values are stored without quotes. Nothing is cached: every read looks at the
// file and every write reaches it at once (written to a temporary file, then renamed), so
// several objects on one file and several threads always see each other's values. Lines the
// program does not own - comments, blank lines, unknown sections and keys - keep their place.
//
// Thread safety: writes to one path are serialised by a per-path mutex shared by all objects
// in the process (the only lock held; taken after the path registry's, which is released
// first). Reads take no lock: a rename makes every read see a whole file.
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

    // Writes are already on disk; kept for callers that want to say so.
    void UpdateFile() {}

private:
    template <typename Edit>
    void Modify(Edit edit);

    QString m_fileName;
};

// Float text as the settings write it: "." as decimal separator, up to 15 significant digits.
QString FloatToText(double value);
