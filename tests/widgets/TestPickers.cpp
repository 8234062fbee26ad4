/*
 * Tests the folder and file pickers against their stored history and their validity colours. Each
 * picker keeps its history in the ini section named after its window, under keys "fcb_" plus its
 * object name plus an index. Pickers that share a global name keep the same value. A message-box
 * hook records messages into a list so a test can check which ones appeared. Each test builds
 * pickers as children of the fixture's window, so the window deletes them.
 */
#include "framework/AppIni.h"
#include "framework/Colors.h"
#include "framework/MessageBoxHook.h"
#include "support/TempProgram.h"
#include "widgets/FolderName.h"
#include "widgets/MapCombobox.h"
#include "widgets/uFileCombobox1.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class PickerTest : public ::testing::Test
{
protected:
    TempProgram program;
    QWidget window;
    QStringList boxes;

    void SetUp() override
    {
        // The window's object name is the ini section that Key reads the pickers' entries from.
        window.setObjectName(QStringLiteral("frmDownloader"));
        // Records each box as "title: text"; the lambda captures this fixture.
        SetMessageBoxHook(
            [this](const QString& title, const QString& text) { boxes << title + ": " + text; });
    }
    // Installs an empty hook so the lambda that captures this fixture does not outlive it.
    void TearDown() override { SetMessageBoxHook({}); }

    // Creates the folder and returns it with a trailing slash, the form the pickers store.
    QString Folder(const QString& name) const
    {
        QDir(program.Dir()).mkpath(name);
        return program.Dir() + QLatin1Char('/') + name + QLatin1Char('/');
    }
    // Creates an empty file so that existence checks succeed. The path is returned even if the
    // open fails.
    QString File(const QString& name) const
    {
        const QString path = program.Path(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // The default "?" tells a missing key apart from a stored empty string.
    QString Key(const QString& section, const QString& key) const
    {
        return AppIni().ReadString(section, key, QStringLiteral("?"));
    }
    // The object name chosen here decides the ini key names of the picker.
    template <typename T>
    T* Make(const QString& name)
    {
        auto* p = new T(&window);
        p->setObjectName(name);
        return p;
    }
};

TEST_F(PickerTest, FolderTextsAreNormalised)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {"/data//fw", "/data/fw/"},
        {"D:/x//y/", "D:/x/y/"},
        {"C:\\Data\\\\Fw", "C:/Data/Fw/"},
        {"", ""},
        {"/", "/"},
    };
    // With true, duplicate slashes collapse, backslashes become slashes and a trailing slash is
    // added. An empty text stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeFolder(c.in, true), c.out) << c.in.toStdString();
    // With false, a folder inside the program folder is stored relative to it as "./".
    // ExpandFolder turns that form back into the full path.
    EXPECT_EQ(NormalizeFolder(ProgramFolder() + "fw", false), "./fw/");
    EXPECT_EQ(NormalizeFolder(ProgramFolder() + "fw", true), ProgramFolder() + "fw/");
    EXPECT_EQ(ExpandFolder("./fw/"), ProgramFolder() + "fw/");
    EXPECT_EQ(FolderPart("/a/b/c.txt"), "/a/b/");
}

TEST_F(PickerTest, FolderHistoryKeepsTenAndTheNewestOnTop)
{
    auto* mcb = Make<TMapCombobox>("mcbFirmwareMap");
    mcb->SetOnlyValidMaps(false);
    QSignalSpy chosen(mcb, &TMapCombobox::OnNewMapSelect);
    // Eleven folders go in but ten stay: the newest sits at index 0 and the oldest, /m/0/, is
    // dropped. Each call reports once.
    for (int i = 0; i < 11; ++i)
        mcb->SetNewMap(QStringLiteral("/m/%1").arg(i));
    const QStringList history = mcb->History();
    ASSERT_EQ(history.size(), 10);
    EXPECT_EQ(history.first(), "/m/10/");
    EXPECT_EQ(history.last(), "/m/1/"); // /m/0/ pushed out
    EXPECT_EQ(Key("frmDownloader", "fcb_mcbFirmwareMap0"), "/m/10/");
    EXPECT_EQ(Key("frmDownloader", "fcb_mcbFirmwareMap9"), "/m/1/");
    EXPECT_EQ(chosen.count(), 11);

    // The same folder in another case replaces the old entry, in the new case, at the top.
    mcb->SetNewMap("/M/5");
    EXPECT_EQ(mcb->History().first(), "/M/5/");
    EXPECT_EQ(mcb->History().size(), 10);
    EXPECT_EQ(mcb->History().filter("/m/5/", Qt::CaseInsensitive).size(), 1);
    // Choosing the shown folder again rewrites the keys and reports again.
    mcb->SetNewMap("/M/5/");
    // The count rises from 11 to 13: one report for "/M/5" and one for "/M/5/", so choosing the
    // folder already shown still reports.
    EXPECT_EQ(chosen.count(), 13);
    EXPECT_EQ(mcb->Text(), "/M/5/");
}

TEST_F(PickerTest, FolderColourAndLoadingDropInvalidEntries)
{
    const QString good = Folder("fw");
    auto* mcb = Make<TMapCombobox>("mcbFirmwareMap");
    mcb->SetNewMap(good);
    EXPECT_EQ(mcb->TextColor(), clGreen);
    // A folder that does not exist is kept because OnlyValidMaps is still on, but it shows red.
    mcb->SetNewMap(program.Dir() + "/missing");
    EXPECT_EQ(mcb->TextColor(), clRed);
    // Slots past the history are written as empty strings rather than left missing.
    EXPECT_EQ(Key("frmDownloader", "fcb_mcbFirmwareMap2"), "");

    // Reloaded with OnlyValidMaps: the missing folder is dropped.
    auto* again = Make<TMapCombobox>("mcbFirmwareMap");
    // OnlyValidMaps is left at its default here, so loading drops the missing folder.
    again->LoadCombobox();
    EXPECT_EQ(again->History(), QStringList{good});
    EXPECT_EQ(again->TextColor(), clGreen);

    // Nothing stored: the program's folder.
    auto* fresh = Make<TMapCombobox>("mcbOther");
    QSignalSpy chosen(fresh, &TMapCombobox::OnNewMapSelect);
    // With no stored history the picker falls back to the program folder and reports it once.
    fresh->LoadCombobox();
    EXPECT_EQ(fresh->History(), QStringList{ProgramFolder()});
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(PickerTest, RootMapIsTakenOffAndTextWritesOnlyChanges)
{
    const QString root = Folder("root");
    Folder("root/sub");
    auto* mcb = Make<TMapCombobox>("mcbFirmwareMap");
    // Only the folder part of the given path is kept as the root.
    mcb->SetRootMap(root + "ignored.txt");
    EXPECT_EQ(mcb->RootMap(), root);
    mcb->SetNewMap(root + "sub");
    // A folder under the root is shown relative to it.
    EXPECT_EQ(mcb->Text(), "sub/");
    EXPECT_EQ(mcb->TextColor(), clGreen);
    QSignalSpy chosen(mcb, &TMapCombobox::OnNewMapSelect);
    // Text equal to the shown one emits nothing. A different text emits once and turns red because
    // that folder does not exist.
    mcb->SetText("sub");
    EXPECT_EQ(chosen.count(), 0);
    mcb->SetText("other");
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(mcb->TextColor(), clRed);
}

TEST_F(PickerTest, FolderPickersWithTheSameGlobalNameFollowEachOther)
{
    auto* a = Make<TMapCombobox>("mcbA");
    auto* b = Make<TMapCombobox>("mcbB");
    auto* c = Make<TMapCombobox>("mcbC");
    for (auto* p : {a, b, c})
        p->SetOnlyValidMaps(false);
    a->SetGlobalName("FwDir");
    b->SetGlobalName("FwDir");
    c->SetGlobalName("Other");
    // Setting a value on one picker updates every picker with the same global name and writes it
    // under "Global" and under each picker's own keys. A picker with another global name stays
    // empty.
    a->SetNewMap("/x//y");
    EXPECT_EQ(b->Text(), "/x/y/");
    EXPECT_EQ(c->Text(), "");
    EXPECT_EQ(Key("Global", "FwDir"), "/x/y/");
    EXPECT_EQ(Key("frmDownloader", "fcb_mcbB0"), "/x/y/");
    b->SetNewMap("/z");
    EXPECT_EQ(a->Text(), "/z/");
    // Deleting a picker removes it from Instances; the others keep their creation order.
    delete b;
    EXPECT_EQ(TMapCombobox::Instances(), (QList<TMapCombobox*>{a, c}));
}

TEST_F(PickerTest, FileHistoryKeepsTenAndColoursByExistence)
{
    auto* fcb = Make<TFileCombobox1>("fcbToolExe");
    fcb->SetOnlyValidFiles(false);
    QSignalSpy chosen(fcb, &TFileCombobox1::OnNewFileSelect);
    for (int i = 0; i < 11; ++i)
        fcb->SetNewFilename(QStringLiteral("/f/%1.log").arg(i));
    ASSERT_EQ(fcb->History().size(), 10);
    EXPECT_EQ(fcb->History().first(), "/f/10.log");
    EXPECT_EQ(fcb->History().last(), "/f/1.log");
    EXPECT_EQ(Key("frmDownloader", "fcb_fcbToolExe0"), "/f/10.log");
    EXPECT_EQ(chosen.count(), 11);
    EXPECT_EQ(chosen.last().at(0).toString(), "/f/10.log");
    EXPECT_EQ(fcb->TextColor(), clRed);

    const QString log = File("mon.log");
    fcb->SetNewFilename(log);
    EXPECT_EQ(fcb->TextColor(), clGreen);
    // ValidFile rejects both a wildcard pattern and a folder.
    EXPECT_FALSE(TFileCombobox1::ValidFile(program.Dir() + "/*.log"));
    EXPECT_FALSE(TFileCombobox1::ValidFile(program.Dir()));

    // Reloaded with OnlyValidFiles: only the existing file stays.
    auto* again = Make<TFileCombobox1>("fcbToolExe");
    again->LoadCombobox();
    EXPECT_EQ(again->History(), QStringList{log});
}

TEST_F(PickerTest, EmptyFileHistoryShowsTheFirstPatternRed)
{
    auto* fcb = Make<TFileCombobox1>("fcbToolExe");
    fcb->setFilter("Tool bestanden(*.exe)|ATPROGRAM.EXE");
    // With no history the text is the program folder plus the filter's first pattern, shown red
    // while no such file exists.
    fcb->LoadCombobox();
    EXPECT_EQ(fcb->Text(), ProgramFolder() + "ATPROGRAM.EXE");
    EXPECT_EQ(fcb->TextColor(), clRed);

    const QString tools = Folder("tools");
    File("tools/ATPROGRAM.EXE");
    auto* withDefault = Make<TFileCombobox1>("fcbOther");
    withDefault->setFilter("Tool bestanden(*.exe)|ATPROGRAM.EXE");
    // Only the folder part of the default map is used, so the first pattern inside it is found and
    // shown green.
    withDefault->SetDefaultMap(tools + "whatever.exe");
    withDefault->LoadCombobox();
    EXPECT_EQ(withDefault->Text(), tools + "ATPROGRAM.EXE");
    EXPECT_EQ(withDefault->TextColor(), clGreen);
}

TEST_F(PickerTest, ANewFileFromTheDialogIsRefused)
{
    auto* fcb = Make<TFileCombobox1>("fcbMonLogfileName");
    const QString log = File("mon.log");
    fcb->SetNewFilename(log);
    // OnlyValidFiles is on by default, so a file that does not exist is refused with one message
    // box and the text is left as it was. Once it is off, the same choice is accepted and no
    // second box appears.
    fcb->BrowseChosen(program.Dir() + "/new.log");
    EXPECT_EQ(boxes, QStringList{"Bedienings fout: U kunt hier geen nieuwe bestanden aanmaken"});
    EXPECT_EQ(fcb->Text(), log);
    fcb->SetOnlyValidFiles(false);
    fcb->BrowseChosen(program.Dir() + "/new.log");
    EXPECT_EQ(fcb->Text(), program.Dir() + "/new.log");
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(PickerTest, FilePickersWithTheSameGlobalNameFollowEachOther)
{
    auto* a = Make<TFileCombobox1>("fcbA");
    auto* b = Make<TFileCombobox1>("fcbB");
    a->SetOnlyValidFiles(false);
    b->SetOnlyValidFiles(false);
    a->SetGlobalName("Tool");
    b->SetGlobalName("Tool");
    a->SetNewFilename("/t/tool.exe");
    EXPECT_EQ(b->Text(), "/t/tool.exe");
    EXPECT_EQ(Key("frmDownloader", "fcb_fcbB0"), "/t/tool.exe");
    EXPECT_EQ(TFileCombobox1::Instances().size(), 2);
}

TEST_F(PickerTest, LayoutIsTwentyHighWithTheButtonAtTheRight)
{
    auto* fcb = Make<TFileCombobox1>("fcbToolExe");
    window.show();
    fcb->resize(200, 40);
    // The height is held at 20 whatever size is asked for. The 22-pixel button starts at x 178, so
    // it overlaps the 180-wide combo box by 2 pixels.
    EXPECT_EQ(fcb->height(), 20);
    EXPECT_EQ(fcb->ComboBox()->geometry(), QRect(0, 0, 180, 20));
    EXPECT_EQ(fcb->Button()->geometry(), QRect(178, 0, 22, 20));
    EXPECT_EQ(fcb->accessibleDescription(), "fcbToolExe");
    EXPECT_TRUE(fcb->property("kvOwnsChildren").toBool());
    EXPECT_TRUE(fcb->ComboBox()->property("kvPicker").toBool());

    // The window's colour scheme colours the panel by its Tag; the combo box follows.
    fcb->setProperty("Tag", 2);
    QPalette p = fcb->palette();
    p.setColor(QPalette::Window, QColor(240, 240, 208));
    fcb->setPalette(p);
    EXPECT_EQ(fcb->ComboBox()->palette().color(QPalette::Base), QColor(240, 240, 208));
}

} // namespace
