/*
 * Supplies version text for a program file, and only the running program, matched by path, has
 * any: its table is filled from constants compiled in from the build's metadata. TVersionInfo
 * reads the table through ReadVersionTable when it is constructed and copies each entry into a
 * field. Only FileVersion goes through ReformatFileVersion first.
 */
#include "framework/VersionInfo.h"

#include "VersionTable.h"
#include "framework/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Resolves a relative path against the current directory and removes "." and ".." parts, so two
// spellings of one file compare equal.
QString CleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool IsRunningProgram(const QString& exeName)
{
    const QString path = CleanAbsolute(exeName);
    if (path == CleanAbsolute(ProgramPath()))
        return true;
    // Without an application object, only ProgramPath() can match.
    return QCoreApplication::instance() && path == CleanAbsolute(QCoreApplication::applicationFilePath());
}

} // namespace

std::optional<QMap<QString, QString>> ReadVersionTable(const QString& exeName)
{
    if (exeName.isEmpty() || !IsRunningProgram(exeName))
        return std::nullopt;
    QMap<QString, QString> table;
    table.insert(QStringLiteral("CompanyName"), QStringLiteral(KV_COMPANY_NAME));
    table.insert(QStringLiteral("FileDescription"), QStringLiteral(KV_FILE_DESCRIPTION));
    table.insert(QStringLiteral("FileVersion"), QStringLiteral(KV_FILE_VERSION));
    table.insert(QStringLiteral("InternalName"), QStringLiteral(KV_INTERNAL_NAME));
    table.insert(QStringLiteral("LegalCopyright"), QStringLiteral(KV_COPYRIGHT));
    table.insert(QStringLiteral("OriginalFilename"), QStringLiteral(KV_ORIGINAL_FILENAME));
    table.insert(QStringLiteral("ProductName"), QStringLiteral(KV_PRODUCT_NAME));
    table.insert(QStringLiteral("ProductVersion"), QStringLiteral(KV_VERSION_STRING));
    return table;
}

QString ReformatFileVersion(const QString& fileVersion)
{
    const QStringList parts = fileVersion.split(QLatin1Char('.'));
    const auto part = [&](qsizetype i) { return i < parts.size() ? parts.at(i) : QString(); };
    // A missing part reads as empty, so "3.1" has no fourth part and gives "3.1."; part(2) is
    // never used.
    return part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(3);
}

TVersionInfo::TVersionInfo() : TVersionInfo(ProgramPath()) {}

TVersionInfo::TVersionInfo(const QString& exeName)
{
    ReadVersionInfo(exeName);
}

void TVersionInfo::ReadVersionInfo(const QString& exeName)
{
    const std::optional<QMap<QString, QString>> table = ReadVersionTable(exeName);
    const auto entry = [&](const char* name) {
        // When the table exists but lacks an entry, the result is empty. The table never holds
        // LegalTrademarks, Comments, EMail or Website, so for the running program those fields are
        // empty, and for any other file every field is "?".
        return table ? table->value(QLatin1String(name)) : QStringLiteral("?");
    };
    FCompanyName = entry("CompanyName");
    FFileDescription = entry("FileDescription");
    FFileVersion = ReformatFileVersion(entry("FileVersion"));
    FInternalName = entry("InternalName");
    FLegalCopyright = entry("LegalCopyright");
    FLegalTrademarks = entry("LegalTrademarks");
    FOriginalFilename = entry("OriginalFilename");
    FProductName = entry("ProductName");
    FProductVersion = entry("ProductVersion");
    FComments = entry("Comments");
    FEMail = entry("EMail");
    FWebsite = entry("Website");
}
