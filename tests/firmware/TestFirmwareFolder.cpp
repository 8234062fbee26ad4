#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareFolder.h"
#include "firmware/FirmwareHeader.h"
#include "framework/KvError.h"
#include "link/HexFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The cell texts of one entry, by file name.
QStringList Row(const TFirmwareFolder& folder, const QString& name)
{
    for (int i = 0; i < folder.Count(); ++i) {
        if (folder.Files().at(i).filename != name)
            continue;
        QStringList cells;
        for (int c = 0; c < TFirmwareFolder::kColumns; ++c)
            cells.append(folder.CellText(i, c));
        return cells;
    }
    return {};
}

struct THeaderCase
{
    const char* name;
    QByteArray file;
    QStringList cells; // HWVer, FWVer, Name, Date, Decription
    QString longdesc;
    QString shown; // in the long description's pane
};

class FirmwareHeaders : public ::testing::TestWithParam<THeaderCase>
{
};

TEST_P(FirmwareHeaders, ShowTheirFieldsInTheList)
{
    const THeaderCase c = GetParam();
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("fw.1.ehx"), c.file, kWhen);
    TFirmwareFolder folder;
    folder.ScanFolder(Folder(dir));
    ASSERT_EQ(folder.Count(), 1);
    EXPECT_EQ(Row(folder, "fw.1.ehx"), c.cells);
    EXPECT_EQ(folder.Files().at(0).longdesc, c.longdesc);
    EXPECT_EQ(folder.LongDescription(0), c.shown);
}

const QByteArray kData = HexRecord(0, 0, "\x01\x02") + "\r\n" + EofRecord() + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareHeaders,
    ::testing::Values(
        THeaderCase{"AllFields",
                    "F 1.2.3 \r\nHKV2907-V4\r\nS first\r\n\r\nX ignored\r\n| one \r\nS second\r\n|two\r\n" +
                        kData,
                    {"KV2907-V4", "1.2.3", "fw.1", "04/03/2026 05:06:07", "second"},
                    "one\r\ntwo\r\n",
                    "one\ntwo"},
        THeaderCase{"BareLineFeeds",
                    "F2\nH3\nSdesc\n|a\n" + kData,
                    {"3", "2", "fw.1", "04/03/2026 05:06:07", "desc"},
                    "a\r\n",
                    "a"},
        THeaderCase{"RecordFirst",
                    kData + "F 9\r\nS after\r\n",
                    {"?", "?", "fw.1", "04/03/2026 05:06:07", "?"},
                    "",
                    ""},
        THeaderCase{"Empty", "", {"?", "?", "fw.1", "04/03/2026 05:06:07", "?"}, "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FirmwareFolder, ListsOnlyFirmwareFiles)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    WriteFirmware(dir, QStringLiteral("b.EHX"), "Sb\r\n", kWhen);
    WriteFirmware(dir, QStringLiteral("c.hex"), "Sc\r\n", kWhen);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.ehx")));
    TFirmwareFolder folder;
    folder.ScanFolder(Folder(dir));
    QStringList names;
    for (const TFileInfoRec& e : folder.Files())
        names.append(e.filename);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.ehx", "b.EHX"}));
    EXPECT_EQ(folder.FilePath(names.indexOf("a.ehx") == 0 ? 0 : 1).left(Folder(dir).size()), Folder(dir));
}

// An empty folder text would be the working folder: nothing is listed.
TEST(FirmwareFolder, EmptyFolderTextListsNothing)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sa\r\n", kWhen);
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TFirmwareFolder folder;
    folder.ScanFolder(QString());
    EXPECT_EQ(folder.Count(), 0);
    EXPECT_FALSE(folder.Refresh(QString()));
    QDir::setCurrent(cwd);
}

// The quick pass: a new file is appended, a file with a new time stamp is read again, a file
// that went stays listed until the next full scan; nothing else is read.
TEST(FirmwareFolder, RefreshFollowsTheFolder)
{
    QTemporaryDir dir;
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Sold\r\n", kWhen);
    TFirmwareFolder folder;
    folder.ScanFolder(Folder(dir));
    EXPECT_FALSE(folder.Refresh(Folder(dir)));

    WriteFirmware(dir, QStringLiteral("b.ehx"), "Snew\r\n", kWhen);
    EXPECT_TRUE(folder.Refresh(Folder(dir)));
    ASSERT_EQ(folder.Count(), 2);
    EXPECT_EQ(folder.Files().at(1).filename, "b.ehx");
    EXPECT_EQ(folder.CellText(1, 4), "new");

    // Same time stamp: not read again.
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Ssame stamp\r\n", kWhen);
    EXPECT_FALSE(folder.Refresh(Folder(dir)));
    EXPECT_EQ(Row(folder, "a.ehx").at(4), "old");
    // New time stamp: read again.
    WriteFirmware(dir, QStringLiteral("a.ehx"), "Soverwritten\r\n", kWhen.addSecs(60));
    EXPECT_TRUE(folder.Refresh(Folder(dir)));
    EXPECT_EQ(Row(folder, "a.ehx").at(4), "overwritten");
    EXPECT_EQ(Row(folder, "a.ehx").at(3), "04/03/2026 05:07:07");

    ASSERT_TRUE(QFile::remove(dir.filePath("a.ehx")));
    EXPECT_FALSE(folder.Refresh(Folder(dir)));
    EXPECT_EQ(folder.Count(), 2);
    folder.ScanFolder(Folder(dir));
    EXPECT_EQ(folder.Count(), 1);
    EXPECT_EQ(folder.ListedPaths(), QStringList{dir.filePath("b.ehx")});
}

// A date not known, or less than one second after the date-time origin, shows a dash.
TEST(FirmwareFolder, DateCell)
{
    TFileInfoRec e;
    EXPECT_EQ(TFirmwareFolder::CellText(e, 3), "-");
    e.filedate = QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 999));
    EXPECT_EQ(TFirmwareFolder::CellText(e, 3), "-");
    e.filedate = QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1));
    EXPECT_EQ(TFirmwareFolder::CellText(e, 3), "30/12/1899 00:00:01");
    e.filedate = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    EXPECT_EQ(TFirmwareFolder::CellText(e, 3), "02/01/2026 00:00:00"); // midnight keeps its time
}

// Only the lines before the first record are read: a header is found however large the file is.
TEST(FirmwareHeader, StopsAtTheFirstRecord)
{
    QTemporaryDir dir;
    QByteArray file = "Stop\r\n" + HexRecord(0, 0, "\x01") + "\r\n";
    file += QByteArray("Snever read\r\n").repeated(100000); // larger than the header bound
    const TEhxHeader header = ReadFirmwareHeader(WriteFile(dir, "big.ehx", file));
    EXPECT_EQ(header.shortdesc, "top");
    EXPECT_THROW(ReadFirmwareHeader(dir.filePath("missing.ehx")), KvError);
}

// The list's header-only reader and the link's whole-file reader give the same header: line ends
// (CR LF, a bare LF, none at the end), repeated tags and the long description alike.
TEST(FirmwareHeader, AgreesWithTheWholeFileReader)
{
    QTemporaryDir dir;
    const QList<QByteArray> texts = {
        "F 1.02\r\nH KV2907-V4\nS first\r\n\r\n|one \r\nS second\n|two\r\n" + EofRecord() + "\r\nF late\r\n",
        "\r\n\r\nX other tag\r\nS only\r",
        EofRecord() + "\r\nS after the records\r\n",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString file = WriteFile(dir, "h.ehx", text);
        const TEhxHeader listed = ReadFirmwareHeader(file);
        const TEhxHeader whole = ReadEhxHeader(file);
        EXPECT_EQ(QStringList({listed.FWID, listed.HWID, listed.shortdesc, listed.longdesc}),
                  QStringList({whole.FWID, whole.HWID, whole.shortdesc, whole.longdesc}));
    }
}

// A FIFO in the folder is neither listed nor waited for.
TEST(FirmwareHeader, FifoIsNotRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ehx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        ReadFirmwareHeader(fifo);
        ADD_FAILURE() << "no error";
    } catch (const KvError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read firmware file %1: not a regular file").arg(fifo));
    }
    TFirmwareFolder folder;
    folder.ScanFolder(Folder(dir));
    EXPECT_EQ(folder.Count(), 0);
}

} // namespace
