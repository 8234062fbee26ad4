/*
 * Drives the framework's windows through whole scenarios. It covers the settings each control kind
 * writes on destruction and reads back at Initialize, and the placement of windows saved off the
 * desktop. It also covers Initialize order and errors across windows, captions, argument batches,
 * maintenance and idle handlers, and activity counters. Further scenarios cover tag colours,
 * accessibility descriptions, process number formats, termination signals, the single-instance
 * hand-over and picker selection. FormTest gives each scenario a fresh program folder and collects
 * message boxes in boxes, and settings are checked by reading the settings file as text.
 */
#include "FormFixture.h"
#include "framework/ActivityCounters.h"
#include "framework/AppIni.h"
#include "framework/DesktopPlacement.h"
#include "framework/KvError.h"
#include "framework/PrivateRuntimeDir.h"
#include "framework/ProgramPath.h"
#include "framework/SingleInstance.h"
#include "framework/WindowColors.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/FormColors.h"
#include "framework/gui/RadioGroup.h"
#include "framework/gui/SignalClose.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <csignal>
#include <thread>

namespace {

// A window with one control of every kind the settings keep, and some they do not.
class TAllControls : public TKVForm
{
public:
    // The default name is the settings section the scenarios write with AppIni; every control is
    // named through AddControl, and its key in that section is built from that name.
    explicit TAllControls(const QString& name = QStringLiteral("frmAll")) : TKVForm(name)
    {
        auto* body = new QWidget(this);
        setCentralWidget(body);
        auto* layout = new QVBoxLayout(body);
        auto add = [layout](auto* w, const char* n) { return AddControl(layout, w, n); };
        // Three columns give the header three sections, so only widths W0 to W2 can be saved.
        model = new QStandardItemModel(0, 3, this);
        model->setHorizontalHeaderLabels({"Name", "Value", "Age"});
        hc = add(new QHeaderView(Qt::Horizontal), "hcColumns");
        hc->setModel(model);
        cb = add(new QCheckBox("Log On"), "cbLog");
        rb = add(new QRadioButton("Hex"), "rbHex");
        rg = add(new TRadioGroup("Mode"), "rgMode");
        rg->SetItems({"A", "B", "C"});
        ed = add(new QLineEdit, "edUser");
        // edPassword is a password field; the first scenario checks that its typed text never
        // reaches the file.
        pw = add(new QLineEdit, "edPassword");
        pw->setEchoMode(QLineEdit::Password);
        tb = add(new QSlider(Qt::Horizontal), "tbLevel");
        tb->setRange(0, 100);
        pc = add(new QTabWidget, "PageControl1");
        // The pages are named too, as the three tab sheets a stored page index can point at.
        for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3"})
            pc->addTab(NameControl(new QWidget, QString::fromLatin1(page)), QString::fromLatin1(page));
        sb = add(new QToolButton, "sbTime");
        sb->setCheckable(true);
        bb = add(new QPushButton("Pause"), "btnPause");
        bb->setCheckable(true);
        // The combo box, memo and label are kinds whose values the settings leave out.
        combo = add(new QComboBox, "cbPort");
        combo->addItems({"Com1", "Com2"});
        memo = add(new QPlainTextEdit, "memLog");
        label = add(new QLabel("50%"), "lblPercent");
    }

    QStandardItemModel* model;
    QHeaderView* hc;
    QCheckBox* cb;
    QRadioButton* rb;
    TRadioGroup* rg;
    QLineEdit* ed;
    QLineEdit* pw;
    QSlider* tb;
    QTabWidget* pc;
    QToolButton* sb;
    QPushButton* bb;
    QComboBox* combo;
    QPlainTextEdit* memo;
    QLabel* label;
};

// Records the order of Initialize calls and can fail in it.
class TInitForm : public TKVForm
{
public:
    TInitForm(const QString& name, QStringList* log, bool fail = false)
        : TKVForm(name), m_log(log), m_fail(fail)
    {
    }
    void Initialize() override
    {
        // The base runs first, then the name is logged, and only then is the failure thrown, so a
        // failing window still appears in the log.
        TKVForm::Initialize();
        *m_log << objectName();
        if (m_fail)
            throw KvError(QStringLiteral("no key server"));
    }

private:
    QStringList* m_log;
    bool m_fail;
};

// The whole settings file as text, for checks on exact key=value lines.
QString Ini()
{
    return ReadText(SettingsPath());
}

} // namespace

TEST_F(FormTest, EveryControlKindMakesTheRoundTripAndAPasswordIsNeverWritten)
{
    // An entry left in the section beforehand, which this window would never write itself.
    AppIni().WriteString("frmAll", "ED_edPassword", "stored-by-an-old-version");
    auto* a = Make<TAllControls>();
    a->Initialize();
    EXPECT_EQ(a->pw->text(), "stored-by-an-old-version"); // restored, though never stored
    a->hc->resizeSection(0, 41);
    a->hc->resizeSection(1, 52);
    a->hc->resizeSection(2, 63);
    a->cb->setChecked(true);
    a->rb->setChecked(true);
    a->rg->SetItemIndex(2);
    a->ed->setText("operator");
    a->pw->setText("s3cret");
    a->tb->setValue(37);
    a->pc->setCurrentIndex(2);
    a->sb->setChecked(true);
    a->bb->setChecked(true);
    a->combo->setCurrentIndex(1);
    DestroyAll(); // saves

    // Kind prefixes: HC_ with _W and a column index per header section, CB_ check box, RB_ radio
    // button, RG_ radio group, ED_ line edit, TB_ slider, PC_ page control, and SB_ for both a
    // checkable tool button and a checkable push button; checked states are stored as 1.
    const QString ini = Ini();
    for (const char* line :
         {"HC_hcColumns_W0=41", "HC_hcColumns_W1=52", "HC_hcColumns_W2=63", "CB_cbLog=1", "RB_rbHex=1",
          "RG_rgMode=2", "ED_edUser=operator", "TB_tbLevel=37", "PC_PageControl1=2", "SB_sbTime=1",
          "SB_btnPause=1", "ED_edPassword=stored-by-an-old-version"})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(line))) << line << "\n" << ini.toStdString();
    // The password typed now is not written; the old entry survives only because nothing overwrote
    // it.
    EXPECT_FALSE(ini.contains("s3cret"));
    EXPECT_FALSE(ini.contains("HC_hcColumns_W3"));
    EXPECT_FALSE(ini.contains("cbPort")); // combo boxes, memos and labels are not the window's to store
    EXPECT_FALSE(ini.contains("memLog"));
    // No box means the save raised no error.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // A second window with the same default name reads the same section back.
    auto* b = Make<TAllControls>();
    b->Initialize();
    EXPECT_EQ(b->hc->sectionSize(1), 52);
    EXPECT_TRUE(b->cb->isChecked());
    EXPECT_TRUE(b->rb->isChecked());
    EXPECT_EQ(b->rg->ItemIndex(), 2);
    EXPECT_EQ(b->ed->text(), "operator");
    EXPECT_EQ(b->tb->value(), 37);
    EXPECT_EQ(b->pc->currentIndex(), 2);
    EXPECT_TRUE(b->sb->isChecked());
    EXPECT_TRUE(b->bb->isChecked());
}

TEST_F(FormTest, StoredValuesThatDoNotFitLeaveTheControlsAsTheyAre)
{
    // Page 3 does not exist among pages 0 to 2, "lots" is no number, and "yes" is not the 1 a
    // check is stored as.
    AppIni().WriteString("frmAll", "PC_PageControl1", "3"); // no such page
    AppIni().WriteString("frmAll", "TB_tbLevel", "lots");
    AppIni().WriteString("frmAll", "CB_cbLog", "yes");
    auto* a = Make<TAllControls>();
    // Set before Initialize, so an unchanged 5 shows the stored value was ignored.
    a->tb->setValue(5);
    a->Initialize();
    EXPECT_EQ(a->pc->currentIndex(), 0);
    EXPECT_EQ(a->tb->value(), 5);
    EXPECT_FALSE(a->cb->isChecked());
}

TEST_F(FormTest, AWindowOnAScreenThatIsGoneOpensAt100With200Less)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // 500 pixels past the right edge of the whole virtual desktop, so the saved rectangle no
    // longer fits.
    AppIni().WriteInteger("frmAll", "FormLeft", desktop.right() + 500); // where a second screen was
    AppIni().WriteInteger("frmAll", "FormTop", 50);
    AppIni().WriteInteger("frmAll", "FormWidth", 300);
    AppIni().WriteInteger("frmAll", "FormHeight", 200);
    auto* a = Make<TAllControls>();
    a->Initialize();
    // The fallback is an absolute 100, 100 and the desktop size less 200 each way, for example
    // 1720 by 880 on a 1920 by 1080 desktop.
    EXPECT_EQ(a->pos(), QPoint(100, 100));
    EXPECT_EQ(a->size(), QSize(desktop.width() - 200, desktop.height() - 200));

    AppIni().WriteInteger("frmIn", "FormLeft", desktop.left() + 10);
    AppIni().WriteInteger("frmIn", "FormTop", desktop.top() + 20);
    AppIni().WriteInteger("frmIn", "FormWidth", 300);
    AppIni().WriteInteger("frmIn", "FormHeight", 200);
    // A rectangle inside the desktop keeps its saved place and size.
    auto* b = Make<TAllControls>(QStringLiteral("frmIn"));
    b->Initialize();
    EXPECT_EQ(b->pos(), desktop.topLeft() + QPoint(10, 20));
    EXPECT_EQ(b->size(), QSize(300, 200));
}

TEST(DesktopPlacement, CountsEveryScreenOfTheDesktop)
{
    const QRect twoScreens(-1920, 0, 3840, 1080); // the second screen left of the first
    EXPECT_EQ(PlaceOnDesktop(QRect(-1500, 10, 800, 600), twoScreens), QRect(-1500, 10, 800, 600));
    // Left 1500 plus width 800 ends at 2299, past the desktop's right edge at 1919, so the
    // fallback applies: 100, 100 and 3840 - 200 by 1080 - 200; the position is not shifted by the
    // desktop's left of -1920.
    EXPECT_EQ(PlaceOnDesktop(QRect(1500, 10, 800, 600), twoScreens), QRect(100, 100, 3640, 880));
    EXPECT_EQ(PlaceOnDesktop(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)), QRect(0, 0, 1920, 1080));
    // An exact fit is kept, but one pixel lower the bottom overflows and the fallback applies.
    EXPECT_EQ(PlaceOnDesktop(QRect(0, 1, 1920, 1080), QRect(0, 0, 1920, 1080)), QRect(100, 100, 1720, 880));
}

TEST_F(FormTest, AnErrorInOneInitializeShowsOneBoxAndTheOthersStillInitialise)
{
    QStringList log;
    auto* main = Make<TInitForm>(QStringLiteral("Form22"), &log);
    auto* keys = Make<TInitForm>(QStringLiteral("frmKeysTool"), &log, true);
    auto* downloader = Make<TInitForm>(QStringLiteral("frmDownloader"), &log);
    // Showing the main window initialises every window: the others in creation order, the main
    // window last.
    main->show();
    EXPECT_EQ(log, QStringList({"frmKeysTool", "frmDownloader", "Form22"}));
    // Boxes are recorded as title: text, so the title is "Error in initialize" and the text names
    // the window, then CR LF, then the error.
    EXPECT_EQ(boxes, QStringList({"Error in initialize: frmKeysTool\r\nno key server"}));
    // Only the failing window stops running; its error does not keep the rest from initialising.
    EXPECT_FALSE(keys->FormRunning());
    EXPECT_TRUE(downloader->FormRunning());
    EXPECT_TRUE(main->FormRunning());
    downloader->show(); // a later show of another window initialises nothing
    EXPECT_EQ(log.size(), 3);
}

TEST_F(FormTest, TheMainWindowsCaptionCarriesTheVersion)
{
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    auto* other = Make<TKVForm>(QStringLiteral("frmKeysTool"));
    EXPECT_TRUE(main->IsMainForm());
    EXPECT_FALSE(other->IsMainForm());
    EXPECT_FALSE(main->Versionname().isEmpty());
    // Only the main window gets a caption: the application's display name followed by the version
    // in "(V ...)"; the other caption stays empty.
    EXPECT_EQ(main->windowTitle(),
              QGuiApplication::applicationDisplayName() + " (V " + main->Versionname() + ")");
    EXPECT_EQ(other->windowTitle(), "");
    EXPECT_EQ(main->objectName(), "Form22");
    // The accessible description and Subkey both repeat the object name.
    EXPECT_EQ(main->accessibleDescription(), "Form22");
    EXPECT_EQ(other->Subkey(), "frmKeysTool");
}

TEST_F(FormTest, StartupArgumentsAndLaterBatchesReachOnNewArguments)
{
    // Set before the window exists; the first show hands these to the handler exactly once.
    TKVForm::SetStartupArguments({"--downloader", "file.ehx"});
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    QList<QStringList> seen;
    main->SetOnNewArguments([&] { seen << main->Arguments(); });
    main->show();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QStringList({"--downloader", "file.ehx"}));

    main->showMinimized();
    // Of these four texts only a and b become the next batch, and receiving text also restores the
    // minimised window.
    for (const char* text : {"1", "a", "b", "2"})
        main->ReceiveText(QString::fromLatin1(text));
    EXPECT_EQ(seen.last(), QStringList({"a", "b"}));
    EXPECT_FALSE(main->isMinimized());
    main->ReceiveArguments({"c"});
    // A direct batch is the third call, so the four texts gave exactly one; it replaces Arguments.
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(main->Arguments(), QStringList({"c"}));
}

TEST_F(FormTest, MaintenanceTimersAndIdleRunTheHandlersInOrder)
{
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    auto* other = Make<TKVForm>(QStringLiteral("frmDownloader"));
    QStringList calls;
    int idle = 0;
    QEventLoop idleLoop;
    // Handlers add up: both of main's run, in registration order, before the other window's.
    main->SetOnMaint50([&] { calls << "main50a"; });
    main->SetOnMaint50([&] { calls << "main50b"; });
    other->SetOnMaint50([&] { calls << "other50"; });
    main->SetOnIdle([&] { ++idle; });
    // The second idle handler ends the local loop, so idle has run at least once when exec
    // returns.
    main->SetOnIdle([&] { idleLoop.quit(); });
    main->show();
    // Idle is the event loop about to wait: a real loop, ended by the handler (or after 5 s).
    QTimer::singleShot(5000, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    EXPECT_GT(idle, 0);
    // Six calls are two full turns, and the first six must repeat the same order.
    ASSERT_TRUE(WaitUntil([&] { return calls.size() >= 6; }, 5000));
    EXPECT_EQ(calls.mid(0, 6),
              QStringList({"main50a", "main50b", "other50", "main50a", "main50b", "other50"}));
}

// No handler, no 50 ms turns: an idle program sleeps. A handler registered later starts them.
TEST_F(FormTest, FiftyMillisecondTurnsRunOnlyForHandlers)
{
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    main->show();
    const auto timerRunning = [main](int interval) {
        const QList<QTimer*> timers = main->findChildren<QTimer*>();
        return std::any_of(timers.begin(), timers.end(), [interval](const QTimer* t) {
            return t->interval() == interval && t->isActive();
        });
    };
    // A running 1000 ms timer is taken as the sign that maintenance has started; the 50 ms one
    // must still be off.
    ASSERT_TRUE(WaitUntil([&] { return timerRunning(1000); }, 5000)); // maintenance has started
    EXPECT_FALSE(timerRunning(50));
    int calls = 0;
    main->SetOnMaint50([&] { ++calls; });
    // Registering the first handler starts the 50 ms timer at once, before any event is processed.
    EXPECT_TRUE(timerRunning(50));
    EXPECT_TRUE(WaitUntil([&] { return calls >= 2; }, 5000));
}

TEST_F(FormTest, KeysAndLeftAndRightClicksAreCountedOnceEachUpTo255)
{
    auto* main = Make<TAllControls>(QStringLiteral("Form22"));
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Cleared after the window appears, so events from showing it are not counted.
    ResetActivityCounters();
    QWindow* window = main->windowHandle();
    QTest::keyClick(window, Qt::Key_A);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(5, 5));
    // The middle click is not counted, hence a click count of 2.
    QTest::mouseClick(window, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(KeyCount(), 1);
    EXPECT_EQ(ClickCount(), 2);
    for (int i = 0; i < 300; ++i)
        QTest::keyClick(window, Qt::Key_B);
    // The 300 presses stop at 255.
    EXPECT_EQ(KeyCount(), 255);
}

TEST_F(FormTest, AFailedSaveShowsOneBoxAndNeverLeavesTheDestructor)
{
    auto* a = Make<TAllControls>();
    a->Initialize();
    ASSERT_TRUE(QDir().mkpath(SettingsPath())); // a folder where the file would go: every write fails
    DestroyAll();
    // Several writes fail, yet only one box is shown and the destructor returns normally.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("fout: fout in TKVForm.SaveIni: ")) << boxes[0].toStdString();
}

TEST_F(FormTest, AWindowThatNeverInitialisedKeepsItsSettings)
{
    AppIni().WriteString("frmAll", "ED_edUser", "kept");
    // Never initialised, so destroying it writes nothing: the old entry stays and no position is
    // written.
    Make<TAllControls>();
    DestroyAll();
    EXPECT_TRUE(Ini().contains("ED_edUser=kept"));
    EXPECT_FALSE(Ini().contains("FormLeft"));
}

TEST_F(FormTest, ColoursFollowTheTags)
{
    auto* a = Make<TAllControls>();
    // A label's tag sets its window colour, an edit's tag its base colour.
    SetTag(a->label, 2);
    SetTag(a->ed, 3);
    SetTag(a->memo, 1); // a memo is always the third colour
    // A pane added after construction is still coloured by SetColors.
    auto* pane = NameControl(new QPlainTextEdit(a->centralWidget()), "MemoMon");
    pane->setProperty("kvRichText", true); // a rich-text pane keeps its Tag colour
    SetTag(pane, 2);
    a->SetColors();
    EXPECT_EQ(pane->palette().color(QPalette::Base), ColorFromBgr(TagColor2));
    // The window itself takes the first colour, and the untagged combo box gets the third like the
    // edit.
    EXPECT_EQ(a->palette().color(QPalette::Window), ColorFromBgr(TagColor1));
    EXPECT_EQ(a->label->palette().color(QPalette::Window), ColorFromBgr(TagColor2));
    EXPECT_EQ(a->ed->palette().color(QPalette::Base), ColorFromBgr(TagColor3));
    EXPECT_EQ(a->memo->palette().color(QPalette::Base), ColorFromBgr(TagColor3));
    EXPECT_EQ(a->combo->palette().color(QPalette::Base), ColorFromBgr(TagColor3));
    // Colour constants hold blue, green and red from the high byte down, so 0x0000FF is pure red.
    EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(255, 0, 0));
}

TEST_F(FormTest, NamedControlsAreDescribedForAssistiveTechnologies)
{
    auto* a = Make<TAllControls>();
    auto* late = new QLabel("x", a->centralWidget());
    late->setObjectName("lblLate"); // named the plain Qt way
    // Initialize describes every named control, including ones added or named after construction.
    a->Initialize();
    EXPECT_EQ(a->cb->accessibleDescription(), "cbLog");
    EXPECT_EQ(late->accessibleDescription(), "lblLate");
    EXPECT_EQ(a->cb->accessibleName(), ""); // Qt's own name from the caption is left alone
}

TEST_F(FormTest, CreatingAWindowSetsTheProcessFormats)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Make<TKVForm>(QStringLiteral("Form22"));
    // The German default would give "1,5" and "1.234.567"; creating the window replaces it with
    // formats that use a dot and no group separator.
    EXPECT_EQ(QLocale().toString(1.5), "1.5");
    EXPECT_EQ(QLocale().toString(1234567), "1234567");
}

TEST_F(FormTest, TermSignalsCloseTheMainWindowAsItsCloseBoxDoes)
{
    // Installed before the windows exist; each raised signal must then close the main window.
    CloseMainFormOnSignals();
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    auto* other = Make<TKVForm>(QStringLiteral("frmKeysTool"));
    main->show();
    other->show();
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // Shown again on each turn, so every signal has a visible window to close.
        main->show();
        ASSERT_TRUE(main->isVisible());
        std::raise(sig);
        EXPECT_TRUE(WaitUntil([&] { return !main->isVisible(); }, 5000)) << sig;
    }
    EXPECT_TRUE(other->isVisible()); // closing the main window ends the program; it closes no other
    // Only the main window quits the program when closed.
    EXPECT_FALSE(other->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(main->testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(FormTest, AHandOverReachesTheMainWindowInOrder)
{
    PrivateRuntimeDir runtime;
    TSingleInstance running(QStringLiteral("HANDOVERTEST"));
    // The first instance gets false, and is then the one the second thread's SendArguments
    // reaches.
    ASSERT_FALSE(running.CheckSingleInstance({}));
    auto* main = Make<TKVForm>(QStringLiteral("Form22"));
    // The hand-over arrives as text signals and passes through ReceiveText, like the texts in the
    // arguments scenario.
    QObject::connect(&running, &TSingleInstance::textReceived, main, &TKVForm::ReceiveText);
    QStringList seen;
    main->SetOnNewArguments([&] { seen = main->Arguments(); });

    bool handed = false;
    std::thread second([&] {
        handed = TSingleInstance(QStringLiteral("HANDOVERTEST")).SendArguments({"a", "2x", "b"});
    });
    EXPECT_TRUE(WaitUntil([&] { return !seen.isEmpty(); }, 10000));
    second.join();
    EXPECT_TRUE(handed);
    // All three arrive as one batch, in the order sent.
    EXPECT_EQ(seen, QStringList({"a", "2x", "b"}));
}

TEST_F(FormTest, AttachClearsThePickersSelection)
{
    auto* a = Make<TAllControls>();
    auto* picker = new QComboBox(a->centralWidget());
    picker->setEditable(true);
    // An editable combo box marked kvPicker is the kind whose selection Attach clears.
    picker->setProperty("kvPicker", true);
    picker->lineEdit()->setText("/data/");
    picker->lineEdit()->selectAll();
    ASSERT_TRUE(picker->lineEdit()->hasSelectedText());
    // Attach with null still counts as attached, and Detach undoes it.
    a->Attach(nullptr);
    EXPECT_TRUE(a->Attached());
    EXPECT_FALSE(picker->lineEdit()->hasSelectedText());
    a->Detach();
    EXPECT_FALSE(a->Attached());
}
