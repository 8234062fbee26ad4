/*
 * Builds the flash tool window's controls: a vertical splitter with a two-page tab control above a
 * log pane, and a status bar with two fixed-width panels. The first page holds the programmer path
 * picker and the programmer type list; the second page stays empty. Initialize runs the base
 * initialization and then loads the picker's history.
 */
#include "firmware/fFlashDownloader.h"

#include "framework/gui/AccessibleNames.h"
#include "widgets/MemoPane.h"
#include "widgets/uFileCombobox1.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace {

// The client size in pixels, 852 by 462; the tab control starts 249 pixels high and the log gets
// the rest.
constexpr int kClientWidth = 852;
constexpr int kClientHeight = 462;
constexpr int kPagesHeight = 249;

} // namespace

TfrmFlashDownloader::TfrmFlashDownloader(QWidget* parent)
    : TKVForm(QStringLiteral("frmFlashDownloader"), parent)
{
    setWindowTitle(QStringLiteral("frmFlashDownloader"));
    BuildControls();
    // Runs after BuildControls, so the splitter and status bar already exist when the window takes
    // its starting size.
    resize(kClientWidth, kClientHeight);
}

void TfrmFlashDownloader::BuildControls()
{
    auto* split = NameControl(new QSplitter(Qt::Vertical, this), QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to zero height.
    split->setChildrenCollapsible(false);
    setCentralWidget(split);

    PageControl1 = NameControl(new QTabWidget(split), QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true); // pages drawn as buttons
    // The page is created without a parent; addTab gives it to the tab control.
    auto* page1 = NameControl(new QWidget, QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(page1);
    grid->addWidget(new QLabel(QStringLiteral("ProgramExe"), page1), 0, 0);
    fcbToolExe = NameControl(new TFileCombobox1(page1), QStringLiteral("fcbToolExe"));
    fcbToolExe->setFilter(QStringLiteral("Tool bestanden(*.exe)|ATPROGRAM.EXE"));
    fcbToolExe->setToolTip(
        QStringLiteral("G:\\Program Files (x86)\\Atmel\\Atmel Studio 6.2\\atbackend\\atprogram.exe"));
    grid->addWidget(fcbToolExe, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Programmer"), page1), 1, 0);
    cbProgrammer = NameControl(new QComboBox(page1), QStringLiteral("cbProgrammer"));
    grid->addWidget(cbProgrammer, 1, 1);
    // Column 1 takes the spare width, so the picker and list widen with the window; the empty row
    // 2 takes the spare height and keeps both rows at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    PageControl1->addTab(page1, QStringLiteral("TabSheet1"));
    PageControl1->addTab(NameControl(new QWidget, QStringLiteral("TabSheet2")), QStringLiteral("TabSheet2"));

    edLog = NameControl(new TMemoPane(split), QStringLiteral("edLog"));
    edLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log starts with one line whose text is its own name.
    edLog->AddMemoLine(QStringLiteral("edLog"), 0, false);

    split->addWidget(PageControl1);
    split->addWidget(edLog);
    // Heights follow the constants: 249 for the pages and 462 - 249 = 213 for the log.
    split->setSizes({kPagesHeight, kClientHeight - kPagesHeight});

    auto* status = NameControl(new QStatusBar, QStringLiteral("StatusBar1"));
    // Two unnamed, empty 50-pixel panels; addWidget makes the status bar their parent.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel;
        panel->setFixedWidth(50);
        status->addWidget(panel);
    }
    setStatusBar(status);
}

// The window is never shown, so its picker's history is loaded here rather than at a first paint.
void TfrmFlashDownloader::Initialize()
{
    TKVForm::Initialize();
    fcbToolExe->LoadCombobox();
}
