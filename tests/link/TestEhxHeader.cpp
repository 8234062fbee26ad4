/*
 * Checks how firmware file headers are read. Tagged lines F, H and S give the firmware id, the
 * hardware id and the short description, lines starting with | build the long description, and
 * reading stops at the first hex record. ReadEhxHeader reads a file from disk and ParseEhxHeader
 * takes lines already split, so both are tested, and any field that is never given shows "?".
 */
#include "HexFiles.h"
#include "framework/KvError.h"
#include "link/EhxHeader.h"

#include <gtest/gtest.h>

TEST(EhxHeader, ReadsTaggedFieldsUpToFirstRecord)
{
    QTemporaryDir dir;
    // The expected values show the rules: values are trimmed, a later S replaces an earlier one,
    // the | tag needs no space after it, control bytes such as \x01 are dropped, each long line
    // ends in CR LF, and the F after the record leaves FWID at 1.02.
    const QByteArray text = "F 1.02 \r\n"
                            "H\tKV2907-V4\r\n"
                            "S first\r\n"
                            "\r\n"
                            "X ignored tag\r\n"
                            "| line one \r\n"
                            "S second\n" // a bare LF ends a line too
                            "|line two\x01\r\n" +
                            EofRecord() + "\r\nF after the first record\r\n";
    const TEhxHeader h = ReadEhxHeader(WriteFile(dir, "a.ehx", text));
    EXPECT_EQ(h.FWID, "1.02");
    EXPECT_EQ(h.HWID, "KV2907-V4");
    EXPECT_EQ(h.shortdesc, "second");
    EXPECT_EQ(h.longdesc, "line one\r\nline two\r\n");
}

TEST(EhxHeader, MissingFieldsShowQuestionMark)
{
    const TEhxHeader none = ParseEhxHeader({QString::fromLatin1(EofRecord()), "F too late"});
    EXPECT_EQ(none.FWID, "?");
    EXPECT_EQ(none.HWID, "?");
    EXPECT_EQ(none.shortdesc, "?");
    EXPECT_EQ(none.longdesc, "");

    // A bare "F" sets an empty value, not "?", and a line that starts with a space is not read as
    // a tag.
    const TEhxHeader some = ParseEhxHeader({"H V4", "F", " S not a tag"});
    EXPECT_EQ(some.HWID, "V4");
    EXPECT_EQ(some.FWID, ""); // given, but empty
    EXPECT_EQ(some.shortdesc, "?");
}

// Files from the Windows build are in its 8-bit code page.
TEST(EhxHeader, ReadsWindows1252Text)
{
    QTemporaryDir dir;
    const TEhxHeader h = ReadEhxHeader(WriteFile(dir, "b.ehx", "S Caf\xE9 \x80 5\r\n"));
    EXPECT_EQ(h.shortdesc, QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5"));
}

TEST(EhxHeader, MissingFileRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(ReadEhxHeader(dir.filePath("missing.ehx")), KvError);
}
