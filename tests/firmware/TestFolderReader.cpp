// The passes over the firmware folder on a worker: the result comes back to the owner's thread,
// a pass asked for while one runs follows it, and a reader that goes drops what is still coming.
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareFolder.h"
#include "firmware/FolderReader.h"
#include "support/Wait.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TPass
{
    QString map;
    QList<TListedFile> files;
    bool full = false;
    QThread* thread = nullptr;
};

TEST(FolderReader, PassesComeBackToTheOwnersThreadInTurn)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    TFolderReader reader;
    QList<TPass> passes;
    QObject::connect(&reader, &TFolderReader::read,
                     [&](const QString& map, const QList<TListedFile>& files, bool full) {
                         passes.append({map, files, full, QThread::currentThread()});
                     });
    reader.Read(Folder(dir), {}, true);
    // Asked for while the first runs: the quick pass is replaced by the later one, which follows.
    reader.Read(QStringLiteral("/nowhere/"), {}, false);
    reader.Read(Folder(dir), {{QStringLiteral("a.ehx"), kWhen}}, false);
    EXPECT_TRUE(reader.Busy());
    ASSERT_TRUE(WaitUntil([&] { return !reader.Busy(); }));
    ASSERT_EQ(passes.size(), 2);
    EXPECT_TRUE(passes[0].full);
    EXPECT_FALSE(passes[1].full);
    for (const TPass& pass : passes) {
        EXPECT_EQ(pass.map, Folder(dir));
        EXPECT_EQ(pass.thread, QThread::currentThread());
        ASSERT_EQ(pass.files.size(), 1);
        EXPECT_EQ(pass.files[0].name, "a.ehx");
    }
    // Read in the full pass; known with its time stamp in the quick one.
    ASSERT_TRUE(passes[0].files[0].header.has_value());
    EXPECT_EQ(passes[0].files[0].header->shortdesc, "a");
    EXPECT_FALSE(passes[1].files[0].header.has_value());
}

// A reader that goes while its pass runs drops the result; nothing reaches a dead object.
TEST(FolderReader, ReaderThatGoesDropsItsPass)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    auto reader = std::make_unique<TFolderReader>();
    reader->Read(Folder(dir), {}, true);
    reader.reset();
    // A later reader still works, and its pass is the only one shown.
    TFolderReader next;
    int passes = 0;
    QObject::connect(&next, &TFolderReader::read, [&] { ++passes; });
    next.Read(Folder(dir), {}, true);
    ASSERT_TRUE(WaitUntil([&] { return !next.Busy(); }));
    EXPECT_EQ(passes, 1);
}

// A pass listed against older knowledge does not read a file the list does not hold as it is
// now; the list keeps that file for the next pass instead of showing it without its header.
TEST(FirmwareFolder, FileNotReadInAPassWaitsForTheNext)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    TFirmwareFolder folder;
    const QList<TListedFile> stale = ListFirmwareFolder(Folder(dir), {{QStringLiteral("a.ehx"), kWhen}});
    folder.Take(Folder(dir), stale, false);
    ASSERT_EQ(folder.Count(), 1);
    EXPECT_EQ(folder.CellText(0, 4), "?");
    EXPECT_TRUE(folder.Refresh(Folder(dir)));
    EXPECT_EQ(folder.CellText(0, 4), "a");
}

} // namespace
