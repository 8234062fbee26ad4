// The flash tool window: laid out, inert, never shown; its picker keeps the programmer's path.
#include "firmware/DownloaderFixture.h"
#include "firmware/fFlashDownloader.h"
#include "framework/AppIni.h"
#include "support/TestFiles.h"
#include "widgets/FolderName.h"
#include "widgets/uFileCombobox1.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

namespace {

class FlashToolWindow : public WindowTest
{
protected:
    // The program's windows as far as this one needs them: a main window first.
    void Open()
    {
        flashTool.reset();
        main.reset();
        main = std::make_unique<TKVForm>(QStringLiteral("Form22"));
        flashTool = std::make_unique<TfrmFlashDownloader>();
        main->show();
    }
    ~FlashToolWindow() override
    {
        flashTool.reset();
        main.reset();
    }

    TFileCombobox1* Picker() { return Find<TFileCombobox1>(flashTool.get(), "fcbToolExe"); }

    std::unique_ptr<TKVForm> main;
    std::unique_ptr<TfrmFlashDownloader> flashTool;
};

TEST_F(FlashToolWindow, LaidOutAndInert)
{
    Open();
    EXPECT_EQ(flashTool->windowTitle(), "frmFlashDownloader");
    auto* pages = Find<QTabWidget>(flashTool.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "TabSheet1");
    EXPECT_EQ(Find<QComboBox>(flashTool.get(), "cbProgrammer")->count(), 0);
    EXPECT_EQ(Lines(Find<TMemoPane>(flashTool.get(), "edLog")), QStringList{"edLog"});
    // A fresh picker shows the program's folder and the programmer's name, red: no such file.
    EXPECT_EQ(Picker()->Text(), ProgramFolder() + "ATPROGRAM.EXE");
    EXPECT_EQ(Picker()->TextColor(), 255u);

    // The button handed over opens nothing.
    QPushButton button;
    flashTool->SetEnablebutton(&button);
    button.setCheckable(true);
    button.click();
    EXPECT_FALSE(flashTool->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
}

// Choosing a programmer changes nothing but the picker's history, which the next start restores.
TEST_F(FlashToolWindow, PickerKeepsItsHistory)
{
    const QString exe = program.Path(QStringLiteral("atprogram.exe"));
    ASSERT_TRUE(WriteBytes(exe, "MZ"));
    Open();
    Picker()->SetNewFilename(exe);
    EXPECT_EQ(
        AppIni().ReadString(QStringLiteral("frmFlashDownloader"), QStringLiteral("fcb_fcbToolExe0"), {}),
        exe);
    EXPECT_FALSE(flashTool->isVisible());

    Open();
    EXPECT_EQ(Picker()->Text(), exe);
    EXPECT_EQ(Picker()->TextColor(), 32768u);
}

} // namespace
