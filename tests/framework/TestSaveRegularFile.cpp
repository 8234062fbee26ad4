#include "framework/KvError.h"
#include "framework/SaveRegularFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool IsFifo(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(SaveRegularFile, WritesANewPathAndReplacesARegularFileOrTheTargetOfALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.bin"));
    SaveRegularFile(path, "first", QStringLiteral("image"));
    SaveRegularFile(path, "second", QStringLiteral("image"));
    EXPECT_EQ(ReadBytes(path), QByteArray("second"));

    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(path, link));
    SaveRegularFile(link, "third", QStringLiteral("image"));
    EXPECT_EQ(ReadBytes(path), QByteArray("third"));
}

// A device node, FIFO or folder in place of the output is refused and left as it was.
TEST(SaveRegularFile, AnythingButARegularFileIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = dir.filePath(QStringLiteral("fifo-link"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case
    {
        QString path;
        QString reason;
    };
    const std::vector<Case> cases = {
        {fifo, QStringLiteral("not a regular file")},
        {fifoLink, QStringLiteral("not a regular file")},
        {folder, QStringLiteral("not a regular file")},
        {QStringLiteral("/dev/null"), QStringLiteral("not a regular file")},
        {dir.filePath(QStringLiteral("no/such/folder/image.bin")), QString()},
    };
    for (const Case& c : cases) {
        try {
            SaveRegularFile(c.path, "data", QStringLiteral("image"));
            ADD_FAILURE() << "wrote " << c.path.toStdString();
        } catch (const KvError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot write image %1: ").arg(c.path)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(c.reason)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(QFileInfo(fifoLink).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
