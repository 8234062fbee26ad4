#pragma once

#include <QMap>
#include <QString>
#include <optional>

// Version information of a program file. The running program's comes from a table compiled in
// from the build's metadata; no other file has any.

// The string table (entry name -> text) of exeName, or none for a file without one.
std::optional<QMap<QString, QString>> ReadVersionTable(const QString& exeName);

// A FileVersion text as the captions show it: first, second and fourth part, the third left out
// ("1.1.0.2" gives "1.1.2", "3.1" gives "3.1.", "?" gives "?..").
QString ReformatFileVersion(const QString& fileVersion);

class TVersionInfo
{
public:
    // Reads the running program's file.
    TVersionInfo();
    explicit TVersionInfo(const QString& exeName);

    // Every field "?" for a file without version information, empty for an entry its table lacks.
    void ReadVersionInfo(const QString& exeName);

    const QString& CompanyName() const { return FCompanyName; }
    const QString& FileDescription() const { return FFileDescription; }
    const QString& FileVersion() const { return FFileVersion; } // reformatted
    const QString& InternalName() const { return FInternalName; }
    const QString& LegalCopyright() const { return FLegalCopyright; }
    const QString& LegalTrademarks() const { return FLegalTrademarks; }
    const QString& OriginalFilename() const { return FOriginalFilename; }
    const QString& ProductName() const { return FProductName; }
    const QString& ProductVersion() const { return FProductVersion; }
    const QString& Comments() const { return FComments; }
    const QString& EMail() const { return FEMail; }
    const QString& Website() const { return FWebsite; }

private:
    QString FCompanyName;
    QString FFileDescription;
    QString FFileVersion;
    QString FInternalName;
    QString FLegalCopyright;
    QString FLegalTrademarks;
    QString FOriginalFilename;
    QString FProductName;
    QString FProductVersion;
    QString FComments;
    QString FEMail;
    QString FWebsite;
};
