/*
 * Tests LockAndLoad and LockAndSave, which load and save a text file as a list of lines while
 * holding its file lock. The fixture gives each test a private runtime folder for lock files and a
 * temporary data folder. LockHolder keeps a lock on another thread to force contention. The cases
 * cover line splitting, CR LF output, skipping unchanged writes, file times, keeping the file's
 * encoding, and releasing the lock when a save fails.
 */
#include "PrivateRuntimeDir.h"
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/LockedTextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

class LockedTextFileTest : public ::testing::Test
{
protected:
    QString File(const QString& name) const { return data.filePath(name); }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    static qint64 ModifiedMs(const QString& path)
    {
        return QFileInfo(path).lastModified().toMSecsSinceEpoch();
    }
    static void SetModified(const QString& path, qint64 secondsSinceEpoch)
    {
        // UTIME_OMIT leaves the access time alone, and the modification time is set to whole
        // seconds.
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondsSinceEpoch), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }

    PrivateRuntimeDir runtime;
    QTemporaryDir data;
};

// Holds a file's lock on its own thread until released.
class LockHolder
{
public:
    // The constructor waits until the thread holds the lock, so contention is in place as soon as
    // it returns.
    explicit LockHolder(const QString& fileName)
    {
        m_thread = std::thread([this, fileName] {
            const TLockHandle handle = FileLock(fileName);
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_release; });
            FileUnlock(handle);
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    // The release flag is set under the mutex before joining, so the lock is freed before the
    // object is gone.
    ~LockHolder()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // m_held is set by the thread once it has the lock. m_release is set by the destructor to let
    // the thread unlock.
    bool m_held = false;
    bool m_release = false;
};

} // namespace

TEST_F(LockedTextFileTest, AMissingFileLoadsEmptyWithoutTakingTheLock)
{
    QStringList list = {"old"};
    const int before = FileLockCount();
    // The list held an entry before, and a missing file empties it.
    LockAndLoad(File("missing.txt"), list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(FileLockCount(), before);
    // No lock file is left behind either.
    EXPECT_FALSE(QDir(runtime.LockDir()).exists() && !QDir(runtime.LockDir()).isEmpty());
}

TEST_F(LockedTextFileTest, SavedLinesEndInCrLfAndLoadBack)
{
    const QString file = File("AppEUI.txt");
    EXPECT_TRUE(LockAndSave(file, {"0000000000000000", "70B3D57ED0000001"}));
    EXPECT_EQ(Read(file), "0000000000000000\r\n70B3D57ED0000001\r\n");
    QStringList list;
    LockAndLoad(file, list);
    EXPECT_EQ(list, QStringList({"0000000000000000", "70B3D57ED0000001"}));

    EXPECT_FALSE(LockAndSave(File("new.txt"), {})); // an empty list equals a missing file
    EXPECT_FALSE(QFileInfo::exists(File("new.txt")));
    // A single empty line counts as content and writes one CR LF.
    EXPECT_TRUE(LockAndSave(File("blank.txt"), {""}));
    EXPECT_EQ(Read(File("blank.txt")), "\r\n");
    // An empty path writes nothing and returns false.
    EXPECT_FALSE(LockAndSave(QString(), {"x"}));
}

TEST_F(LockedTextFileTest, LinesSplitAtAnyLineBreak)
{
    const QString file = File("mixed.txt");
    // LF, CR and CR LF all end lines. An empty line gives an empty entry, and the last line needs
    // no break.
    Write(file, "a\nb\rc\r\n\r\nd");
    QStringList list;
    LockAndLoad(file, list);
    EXPECT_EQ(list, QStringList({"a", "b", "c", "", "d"}));
    EXPECT_FALSE(LockAndSave(file, list)); // same text, though written differently
    // The mixed line breaks stay as they were.
    EXPECT_EQ(Read(file), "a\nb\rc\r\n\r\nd");
}

TEST_F(LockedTextFileTest, UnchangedContentLeavesTheFileAlone)
{
    const QString file = File("same.txt");
    Write(file, "x\r\ny\r\n");
    // A past time that would change if the file were written.
    SetModified(file, 1000000000);
    EXPECT_FALSE(LockAndSave(file, {"x", "y"}));
    EXPECT_EQ(ModifiedMs(file), 1000000000LL * 1000);
    EXPECT_TRUE(LockAndSave(file, {"x", "Y"})); // case counts
}

TEST_F(LockedTextFileTest, EveryWriteMovesTheFileTimeInDosSteps)
{
    const QString file = File("watched.txt");
    ASSERT_TRUE(LockAndSave(file, {"0"}));
    // Times are compared in two-second steps, the resolution of DOS file times. Each save in that
    // window must land in a new step.
    qint64 previous = ModifiedMs(file) / 2000;
    for (int i = 1; i <= 3; ++i) { // well within two seconds
        ASSERT_TRUE(LockAndSave(file, {QString::number(i)}));
        const qint64 step = ModifiedMs(file) / 2000;
        EXPECT_NE(step, previous) << i;
        previous = step;
    }
}

TEST_F(LockedTextFileTest, AFileIsWrittenBackInTheEncodingItWasReadIn)
{
    const QString e = QString::fromUtf8("\xC3\xA9");
    const struct
    {
        const char* what;
        QByteArray before;
        QByteArray after; // with the lines "x" and "é"
    } cases[] = {
        {"UTF-8", "a\r\n", "x\r\n\xC3\xA9\r\n"},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF"
         "a\r\n",
         "\xEF\xBB\xBF"
         "x\r\n\xC3\xA9\r\n"},
        {"UTF-16LE",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0",
                    8),
         QByteArray("\xFF\xFE"
                    "x\0\r\0\n\0\xE9\0\r\0\n\0",
                    14)},
        {"UTF-16BE", QByteArray("\xFE\xFF\0a\0\r\0\n", 8),
         QByteArray("\xFE\xFF\0x\0\r\0\n\0\xE9\0\r\0\n", 14)},
        {"Windows-1252", "caf\xE9\r\n", "x\r\n\xE9\r\n"},
    };
    for (const auto& c : cases) {
        const QString file = File(QString::fromLatin1(c.what) + ".txt");
        Write(file, c.before);
        QStringList list;
        // Loading first lets the save learn the encoding. Each file holds one line.
        LockAndLoad(file, list);
        EXPECT_EQ(list.size(), 1) << c.what;
        EXPECT_TRUE(LockAndSave(file, {"x", e})) << c.what;
        EXPECT_EQ(Read(file), c.after) << c.what;
    }
    QStringList list;
    LockAndLoad(File("Windows-1252.txt"), list);
    // The Windows-1252 file written back reads as the same two lines.
    EXPECT_EQ(list, QStringList({"x", e}));
    EXPECT_TRUE(LockAndSave(File("fresh.txt"), {e}));
    EXPECT_EQ(Read(File("fresh.txt")), "\xC3\xA9\r\n"); // new files are UTF-8
}

TEST_F(LockedTextFileTest, ALoadThatCannotGetTheLockGivesUpWithItsOwnText)
{
    const QString file = File("held.txt");
    Write(file, "1\r\n");
    // A short lock wait and retry pause make the load give up quickly. The defaults are restored
    // at the end.
    SetFileLockWaitMs(5);
    SetLockAndLoadRetryPauseMs(1);
    {
        LockHolder holder(file);
        QStringList list;
        try {
            LockAndLoad(file, list);
            ADD_FAILURE() << "no error";
        } catch (const KvError& e) {
            // The message is fixed and names the function, not the file.
            EXPECT_EQ(e.message(), "Fout in LockAndLoad()");
        }
    }
    SetFileLockWaitMs(5000);
    SetLockAndLoadRetryPauseMs(100);
}

TEST_F(LockedTextFileTest, TheOwnerOfALockLoadsAndSavesUnderIt)
{
    const QString file = File("owned.txt");
    const int before = FileLockCount();
    // The guard holds the lock for the rest of the test, and the same owner loads and saves under
    // it without blocking.
    TFileLockGuard guard(file);
    EXPECT_TRUE(LockAndSave(file, {"1"}));
    QStringList list;
    LockAndLoad(file, list);
    EXPECT_EQ(list, QStringList({"1"}));
    // The count is one above the start: the guard's lock only.
    EXPECT_EQ(FileLockCount(), before + 1);
}

TEST_F(LockedTextFileTest, AFailedSaveReleasesTheLock)
{
    const QString file = File("no-such-folder/file.txt");
    const int before = FileLockCount();
    // Saving into a missing folder throws, and the lock count falls back to where it was.
    EXPECT_THROW(LockAndSave(file, {"x"}), KvError);
    EXPECT_EQ(FileLockCount(), before);
}
