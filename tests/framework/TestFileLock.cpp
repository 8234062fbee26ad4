/*
 * Tests the named file locks. Lock names come from the real path, a lock can be taken again by the
 * thread that holds it but is refused to others after a short wait, and only the owner may release
 * it. A counter tracks the locks held and is reported at program end, and lock files live in a
 * user-only runtime folder. The fixture gives each test its own XDG_RUNTIME_DIR and a 50 ms wait.
 * Helper processes check that updates made under the lock are never lost and that a killed holder
 * leaves no lock behind.
 */
#include "PrivateRuntimeDir.h"
#include "framework/FileLock.h"
#include "framework/KvError.h"
#include "framework/LockedTextFile.h"
#include "framework/MessageBoxHook.h"
#include "framework/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kHelper = QStringLiteral(KV_BIN_DIR "/kv_test_lockhelper");

class FileLockTest : public ::testing::Test
{
protected:
    // The short wait keeps refused locks from slowing the tests; the destructor restores 5000 ms,
    // the same value the two-program test sets.
    FileLockTest() { SetFileLockWaitMs(50); }
    ~FileLockTest() override { SetFileLockWaitMs(5000); }

    QString File(const QString& name) const { return data.filePath(name); }

    // Tries the lock on another thread; the error text, or "" when it got (and released) it.
    static QString TryFromOtherThread(const QString& fileName)
    {
        QString result;
        // A separate thread is needed, because the owning thread would be granted the lock again
        // at once.
        std::thread other([&] {
            try {
                FileUnlock(FileLock(fileName));
            } catch (const KvError& e) {
                result = e.message();
            }
        });
        other.join();
        return result;
    }

    PrivateRuntimeDir runtime;
    QTemporaryDir data;
};

// lstat reports a symbolic link itself, not its target; when the call fails, st stays zeroed and
// the mode reads 0.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

QString Refusal(const QString& path)
{
    try {
        EnsurePrivateDir(path);
        return QString();
    } catch (const KvError& e) {
        return e.message();
    }
}

} // namespace

TEST(LockName, FromTheRealPath)
{
    // The name is upper-cased, and slashes, colons and dots are dropped while underscores stay.
    EXPECT_EQ(LockName("/C:/Tools/Tool_Data/AppEUI.txt"), "Mutex_CTOOLSTOOL_DATAAPPEUITXT");
    EXPECT_EQ(LockName("/home/jan/Tool_Data/AppEUI.txt"), LockName("/HOME/Jan/tool_data/appeui.TXT"));
    const QString longPath = "/" + QString(300, QLatin1Char('a')) + "/end.txt";
    const QString name = LockName(longPath);
    // Here the long path is cut to its last 250 characters after the 6-character prefix, so the
    // end of the path survives.
    EXPECT_EQ(name.size(), 6 + 250);
    EXPECT_TRUE(name.endsWith("AENDTXT"));

    // Symbolic links and ".." name the same file in other ways; the lock is the file's.
    QTemporaryDir dir;
    const QString real = QDir(dir.path()).filePath("data");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, dir.filePath("link")));
    const QString pool = real + "/HWID_DevEUI.txt";
    for (const QString& other :
         {dir.filePath("link/HWID_DevEUI.txt"), dir.filePath("link/../data/HWID_DevEUI.txt"),
          dir.filePath("./data/./HWID_DevEUI.txt")})
        EXPECT_EQ(LockName(other), LockName(pool)) << other.toStdString();
    EXPECT_NE(LockName(dir.filePath("link/other.txt")), LockName(pool));
}

TEST_F(FileLockTest, ReentrantForTheOwningThreadOnly)
{
    const QString file = File("data.txt");
    const int before = FileLockCount();
    const TLockHandle first = FileLock(file);
    const TLockHandle second = FileLock(file); // at once, no wait
    EXPECT_EQ(FileLockCount(), before + 2);
    // The other thread waits its 50 ms and gets a KvError naming the lock, while the owner's two
    // holds remain.
    EXPECT_EQ(TryFromOtherThread(file), "FileLock op " + LockName(file) + " mislukt...");
    EXPECT_EQ(FileLockCount(), before + 2); // a failed lock leaves the counter

    FileUnlock(second);
    EXPECT_NE(TryFromOtherThread(file), ""); // still held once
    FileUnlock(first);
    EXPECT_EQ(TryFromOtherThread(file), "");
    EXPECT_EQ(FileLockCount(), before);
}

TEST_F(FileLockTest, OnlyTheOwnerReleasesAndOnlyOnce)
{
    const QString file = File("data.txt");
    const TLockHandle handle = FileLock(file);
    QString error;
    std::thread other([&] {
        try {
            FileUnlock(handle);
        } catch (const KvError& e) {
            error = e.message();
        }
    });
    other.join();
    // A release from a thread other than the owner throws and leaves the lock held, so the owner's
    // release afterwards still works; a second release by the owner then throws.
    EXPECT_EQ(error, "Fout bij ReleaseMutex");
    FileUnlock(handle);
    EXPECT_THROW(FileUnlock(handle), KvError);
}

TEST_F(FileLockTest, TheGuardReleases)
{
    const QString file = File("data.txt");
    const int before = FileLockCount();
    {
        TFileLockGuard guard(file);
        EXPECT_EQ(FileLockCount(), before + 1);
    }
    EXPECT_EQ(FileLockCount(), before);
    EXPECT_EQ(TryFromOtherThread(file), "");
}

TEST_F(FileLockTest, TheReportAtProgramEndNamesLocksStillHeld)
{
    QStringList boxes;
    SetMessageBoxHook([&](const QString& title, const QString& text) { boxes << title << text; });
    // The counter is reset so that the report counts only this test's lock.
    ResetLockCounter();
    ReportHeldLocks();
    EXPECT_TRUE(boxes.isEmpty());

    const TLockHandle handle = FileLock(File("data.txt"));
    ReportHeldLocks();
    // The report shows both counters, with a lock count of 1 for the single lock still held.
    EXPECT_EQ(boxes, QStringList({"Fout in code", "FSCreate/FSFree = 0\r\nFileLock/FileUnlock = 1"}));
    FileUnlock(handle);
    SetMessageBoxHook(nullptr);
}

TEST_F(FileLockTest, LockFilesLiveInAUserOnlyFolder)
{
    FileUnlock(FileLock(File("data.txt")));
    EXPECT_EQ(UserRuntimeDir(), runtime.LockDir());
    EXPECT_EQ(ModeOf(runtime.LockDir()), 0700u);
    // Exactly one lock file exists for the one file that was locked.
    EXPECT_EQ(QDir(runtime.LockDir()).entryList(QDir::Files).size(), 1);
}

TEST_F(FileLockTest, APlantedLockFolderIsRefused)
{
    ASSERT_TRUE(QDir().mkpath(runtime.LockDir()));
    ::chmod(QFile::encodeName(runtime.LockDir()).constData(), 0777);
    EXPECT_THROW(
        {
            try {
                FileLock(File("data.txt"));
            } catch (const KvError& e) {
                EXPECT_EQ(e.message(), "CreateMutex mislukt");
                throw;
            }
        },
        KvError);
}

TEST(RuntimeDir, OnlyAPrivateFolderOfThisUserIsAccepted)
{
    QTemporaryDir base;
    const QString fresh = base.filePath("fresh");
    EXPECT_EQ(Refusal(fresh), "");
    EXPECT_EQ(ModeOf(fresh), 0700u);
    EXPECT_EQ(Refusal(fresh), ""); // present and fine

    const QString open = base.filePath("open");
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0755);
    EXPECT_TRUE(Refusal(open).contains("others have access")) << Refusal(open).toStdString();

    const QString link = base.filePath("link");
    QFile::link(fresh, link);
    EXPECT_TRUE(Refusal(link).contains("not a folder")) << Refusal(link).toStdString();

    const QString file = base.filePath("file");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(Refusal(file).contains("not a folder")) << Refusal(file).toStdString();

    if (::geteuid() == 0) { // only root can hand a folder to another user
        const QString foreign = base.filePath("foreign");
        QDir().mkpath(foreign);
        ::chmod(QFile::encodeName(foreign).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
        EXPECT_TRUE(Refusal(foreign).contains("another user")) << Refusal(foreign).toStdString();
    }
}

TEST(RuntimeDir, AnUnusableRuntimeFolderFallsBackToTmp)
{
    PrivateRuntimeDir runtime;
    ::chmod(QFile::encodeName(runtime.Path()).constData(), 0755);
    // A runtime folder that others can read is not used, and neither is a relative
    // XDG_RUNTIME_DIR; both fall back to a per-user folder under /tmp named by the effective user
    // id.
    EXPECT_EQ(UserRuntimeDir(), QStringLiteral("/tmp/kv2907-%1").arg(::geteuid()));
    qputenv("XDG_RUNTIME_DIR", "relative/path");
    EXPECT_EQ(UserRuntimeDir(), QStringLiteral("/tmp/kv2907-%1").arg(::geteuid()));
}

TEST_F(FileLockTest, TwoProgramsNeverLoseAnUpdate)
{
    // Uses the full wait, since each helper keeps the lock through a load and a save while the
    // other waits.
    SetFileLockWaitMs(5000);
    const QString counter = File("counter.txt");
    constexpr int kCycles = 300;
    QProcess a;
    QProcess b;
    a.start(kHelper, {"count", counter, QString::number(kCycles)});
    b.start(kHelper, {"count", counter, QString::number(kCycles)});
    ASSERT_TRUE(a.waitForFinished(60000)) << a.errorString().toStdString();
    ASSERT_TRUE(b.waitForFinished(60000)) << b.errorString().toStdString();
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    QStringList lines;
    LockAndLoad(counter, lines);
    // Each helper adds 1 per cycle under the lock, so 300 cycles each must give 600; a single lost
    // update leaves less.
    EXPECT_EQ(lines, QStringList({QString::number(2 * kCycles)}));
}

TEST_F(FileLockTest, ALockOfAKilledProgramDoesNotBlock)
{
    const QString file = File("data.txt");
    QProcess holder;
    holder.start(kHelper, {"hold", file});
    // Waiting for "locked" ensures the lock is held before the other thread tries it.
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readAllStandardOutput(), "locked\n");

    EXPECT_EQ(TryFromOtherThread(file), "FileLock op " + LockName(file) + " mislukt...");
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    // After the kill the lock is free at once, even though the holder never released it.
    EXPECT_EQ(TryFromOtherThread(file), "");
}
