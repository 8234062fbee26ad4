#include "firmware/FirmwareFiles.h"
#include "firmware/FolderWatch.h"
#include "support/Wait.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Changes in the folder are told soon: a new file, a file written in place.
TEST(FolderWatch, TellsOfChanges)
{
    QTemporaryDir dir;
    const QString a = WriteFile(dir, QStringLiteral("a.ehx"), "Sa\r\n");
    TFolderWatch watch;
    int changes = 0;
    QObject::connect(&watch, &TFolderWatch::changed, [&] { ++changes; });
    watch.Watch(Folder(dir), {a});
    EXPECT_TRUE(watch.Active());
    EXPECT_EQ(watch.Watched().size(), 2);

    WriteFile(dir, QStringLiteral("b.ehx"), "Sb\r\n");
    EXPECT_TRUE(WaitUntil([&] { return changes > 0; }));
    changes = 0;
    QFile file(a);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("|more\r\n");
    file.close();
    EXPECT_TRUE(WaitUntil([&] { return changes > 0; }));
}

// Stopped, it watches nothing and tells nothing.
TEST(FolderWatch, StoppedWatchesNothing)
{
    QTemporaryDir dir;
    TFolderWatch watch;
    watch.Watch(dir.path(), {});
    watch.Stop();
    EXPECT_FALSE(watch.Active());
    EXPECT_TRUE(watch.Watched().isEmpty());
}

} // namespace
