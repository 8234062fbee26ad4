/*
 * Checks the version strings. A stored file version is reformatted to its first, second and fourth
 * dot-separated parts. A file without version information reads question marks, and the running
 * program reads the build's table.
 */
#include "VersionTable.h"
#include "framework/ProgramPath.h"
#include "framework/VersionInfo.h"
#include "support/TempProgram.h"

#include <gtest/gtest.h>

TEST(ReformatFileVersion, LeavesOutTheThirdPart)
{
    const struct
    {
        const char* stored;
        const char* shown;
    } cases[] = {{"2.5.7.123", "2.5.123"}, {"1.1.0.2", "1.1.2"}, {"3.1", "3.1."}, {"?", "?.."}, {"", ".."},
                 {"1.2.3.4.5", "1.2.4"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReformatFileVersion(c.stored), c.shown) << c.stored;
}

TEST(TVersionInfo, AFileWithoutVersionInformationReadsQuestionMarks)
{
    const TVersionInfo info(QStringLiteral("/usr/bin/env"));
    for (const QString& value :
         {info.CompanyName(), info.FileDescription(), info.InternalName(), info.LegalCopyright(),
          info.LegalTrademarks(), info.OriginalFilename(), info.ProductName(), info.ProductVersion(),
          info.Comments(), info.EMail(), info.Website()})
        EXPECT_EQ(value, "?");
    // Equals the reformatting of "?", the value every other field reads for such a file.
    EXPECT_EQ(info.FileVersion(), "?..");
}

TEST(TVersionInfo, TheRunningProgramReadsTheBuildsTable)
{
    TempProgram program(QStringLiteral("Tool.exe"));
    // Built without a path, it reads the running program.
    const TVersionInfo info;
    EXPECT_EQ(info.CompanyName(), KV_COMPANY_NAME);
    EXPECT_EQ(info.FileDescription(), KV_FILE_DESCRIPTION);
    EXPECT_EQ(info.ProductName(), KV_PRODUCT_NAME);
    EXPECT_EQ(info.ProductVersion(), KV_VERSION_STRING);
    EXPECT_EQ(info.LegalCopyright(), KV_COPYRIGHT);
    EXPECT_EQ(info.FileVersion(), ReformatFileVersion(KV_FILE_VERSION));
    EXPECT_EQ(info.LegalTrademarks(), ""); // an entry the table lacks
    EXPECT_EQ(info.EMail(), "");
    // Reading the program's own path gives the same value as the default constructor.
    EXPECT_EQ(TVersionInfo(ProgramPath()).CompanyName(), KV_COMPANY_NAME);
}
