/*
 * Implements the base window that every program window derives from, and keeps a registry of the
 * live windows in creation order. Whichever window is constructed while no main window exists
 * becomes the main window, with the version caption. The main window's first show runs the
 * start-up in a fixed order: language texts, Initialize of every window, maintenance timers and
 * idle, the activity filter, then the start-up arguments. Settings go through each window's
 * m_settings, and SaveIniOnce writes them back only when LoadIni ran. Handlers given to any window
 * are run by the main window's timers and idle hook.
 */
#include "framework/gui/KVForm.h"

#include "framework/DesktopPlacement.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "framework/ProcessFormats.h"
#include "framework/VersionInfo.h"
#include "framework/WindowColors.h"
#include "framework/WindowWait.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/ActivityFilter.h"
#include "framework/gui/ControlSettings.h"
#include "framework/gui/FormColors.h"
#include "framework/gui/LanguageApply.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// Window thread only.
QList<TKVForm*>& Registry()
{
    static QList<TKVForm*> forms;
    return forms;
}

// Set by the first constructor that finds it null and cleared by that window's destructor, so a
// window created after the main one is gone becomes the new main window.
TKVForm* g_mainForm = nullptr;
// The flag tells an explicitly set empty list apart from no list at all: SetStartupArguments({})
// hands over no arguments even when the command line has some.
bool g_startupArgumentsSet = false;
QStringList g_startupArguments;

QStringList StartupArguments()
{
    if (g_startupArgumentsSet)
        return g_startupArguments;
    // mid(1) drops the program path, so a command line of ["prog", "a.txt"] gives ["a.txt"].
    return QCoreApplication::arguments().mid(1);
}

} // namespace

TKVForm::TKVForm(const QString& name, QWidget* parent) : QMainWindow(parent), m_settings(name)
{
    SetProcessFormats();
    NameWidget(this, name);
    Registry().append(this);
    // Only the main window reads the version: with display name "X" and version "1.2" the caption
    // is "X (V 1.2)".
    if (!g_mainForm) {
        g_mainForm = this;
        m_versionInfo = std::make_unique<TVersionInfo>();
        m_versionName = m_versionInfo->FileVersion();
        setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" (V ") + m_versionName +
                       QLatin1Char(')'));
        // Closing the program ends a request that a window waits for, also during start-up.
        WindowWait::EndWaitsOnClose(this);
    } else {
        setAttribute(Qt::WA_QuitOnClose, false); // the program ends with its main window
    }
    // The background gets TagColor1 at construction, before Initialize and SetColors run.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorFromBgr(TagColor1));
    setPalette(palette);
}

TKVForm::~TKVForm()
{
    // Saving runs while the window is still in the registry and may still be the main window.
    SaveIniOnce();
    Registry().removeAll(this);
    if (g_mainForm == this)
        g_mainForm = nullptr;
    // Only a window that ran StartMaintenance owns a filter; it is taken off the application
    // before the unique_ptr frees it, so no event reaches a deleted filter.
    if (m_activity)
        qApp->removeEventFilter(m_activity.get());
}

void TKVForm::SaveIniOnce() noexcept
{
    // m_iniSaved is set before SaveIni runs, so a save that throws still counts as done and a
    // second call writes nothing.
    if (m_iniSaved || !m_iniLoaded)
        return;
    m_iniSaved = true;
    try {
        SaveIni();
    } catch (const KvError&) {
        // SaveIni showed its box; the rest of this window's settings are not written.
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("fout"),
                       QStringLiteral("fout in TKVForm.SaveIni: ") + QString::fromUtf8(e.what()));
    }
}

bool TKVForm::IsMainForm() const
{
    return g_mainForm == this;
}

QList<TKVForm*> TKVForm::Forms()
{
    return Registry();
}

TKVForm* TKVForm::MainForm()
{
    return g_mainForm;
}

void TKVForm::SetStartupArguments(const QStringList& arguments)
{
    g_startupArguments = arguments;
    g_startupArgumentsSet = true;
}

void TKVForm::Initialize()
{
    // If any step here throws, m_formRunning stays false and formRunningChanged is not emitted.
    LoadIni();
    SetColors();
    DescribeNamedControls(this);
    m_formRunning = true;
    emit formRunningChanged(true);
}

void TKVForm::LoadIni()
{
    // The window's current geometry is the default for each missing key; false selects the
    // window's own section.
    QRect stored(LoadRegInteger(QStringLiteral("FormLeft"), x(), false),
                 LoadRegInteger(QStringLiteral("FormTop"), y(), false),
                 LoadRegInteger(QStringLiteral("FormWidth"), width(), false),
                 LoadRegInteger(QStringLiteral("FormHeight"), height(), false));
    // With no primary screen the stored rectangle is used as read.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        stored = PlaceOnDesktop(stored, screen->virtualGeometry());
    move(stored.topLeft());
    resize(stored.size());
    // Set after the geometry and before LoadControls, so a window whose controls failed to load
    // still saves on destruction.
    m_iniLoaded = true;
    LoadControls(this, m_settings);
}

void TKVForm::SaveIni()
{
    try {
        SaveRegInteger(QStringLiteral("FormLeft"), x(), false);
        SaveRegInteger(QStringLiteral("FormTop"), y(), false);
        SaveRegInteger(QStringLiteral("FormWidth"), width(), false);
        SaveRegInteger(QStringLiteral("FormHeight"), height(), false);
        SaveControls(this, m_settings); // every write is on disk already: nothing to flush
    } catch (const KvError& e) {
        // The box is shown here and the same text is raised again; SaveIniOnce catches KvError
        // without a second box, so one failure gives one box.
        const QString text = QStringLiteral("fout in TKVForm.SaveIni: ") + e.message();
        ShowMessageBox(QStringLiteral("fout"), text);
        throw KvError(text);
    }
}

bool TKVForm::LoadRegBool(const QString& name, bool def, bool appGlobal) const
{
    return m_settings.LoadRegBool(name, def, appGlobal);
}

void TKVForm::SaveRegBool(const QString& name, bool val, bool appGlobal)
{
    m_settings.SaveRegBool(name, val, appGlobal);
}

QString TKVForm::LoadRegString(const QString& name, const QString& def, bool appGlobal) const
{
    return m_settings.LoadRegString(name, def, appGlobal);
}

int TKVForm::LoadRegInteger(const QString& name, int def, bool appGlobal) const
{
    return m_settings.LoadRegInteger(name, def, appGlobal);
}

double TKVForm::LoadRegDouble(const QString& name, double def, bool appGlobal) const
{
    return m_settings.LoadRegDouble(name, def, appGlobal);
}

void TKVForm::SaveRegString(const QString& name, const QString& val, bool appGlobal)
{
    m_settings.SaveRegString(name, val, appGlobal);
}

void TKVForm::SaveRegInteger(const QString& name, int val, bool appGlobal)
{
    m_settings.SaveRegInteger(name, val, appGlobal);
}

void TKVForm::SaveRegDouble(const QString& name, double val, bool appGlobal)
{
    m_settings.SaveRegDouble(name, val, appGlobal);
}

void TKVForm::Detach()
{
    m_attached = false;
    emit attachedChanged(false);
}

void TKVForm::Attach(QWidget* /*pn*/)
{
    m_attached = true;
    // Every descendant combo box is visited; only a picker with a line edit has its selection
    // cleared.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->property("kvPicker").toBool() && combo->lineEdit())
            combo->lineEdit()->deselect();
    }
    emit attachedChanged(true);
}

void TKVForm::SetColors()
{
    ApplyFormColors(this);
}

void TKVForm::SetOnMaint50(TNotifyEvent handler)
{
    // Appended, so several handlers can share one timer.
    m_onMaint50.push_back(std::move(handler));
    // The main window's 50 ms timer runs once some window has a handler for it (see
    // StartMaintenance).
    if (TKVForm* main = MainForm(); main && main->m_tmr50 && !main->m_tmr50->isActive())
        main->m_tmr50->start();
}

void TKVForm::SetOnMaint1000(TNotifyEvent handler)
{
    m_onMaint1000.push_back(std::move(handler));
}

void TKVForm::SetOnIdle(TNotifyEvent handler)
{
    m_onIdle.push_back(std::move(handler));
}

void TKVForm::SetOnNewArguments(TNotifyEvent handler)
{
    // Unlike the other handlers, this one replaces the previous handler.
    m_onNewArguments = std::move(handler);
}

void TKVForm::ReceiveText(const QString& text)
{
    if (text == QLatin1String("1")) {
        m_arguments.clear();
    } else if (text == QLatin1String("2")) {
        // A minimised window is restored first, so raising and activating it has something to
        // bring forward.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        // The callback runs before the signal, both seeing the finished Arguments.
        if (m_onNewArguments)
            m_onNewArguments();
        emit newArguments(m_arguments);
    } else {
        m_arguments.append(text);
    }
}

void TKVForm::ReceiveArguments(const QStringList& arguments)
{
    // For ["a", "b"] the texts are "1", "a", "b", "2": Arguments becomes [a, b] and then
    // OnNewArguments runs.
    ReceiveText(QStringLiteral("1"));
    for (const QString& argument : arguments)
        ReceiveText(argument);
    ReceiveText(QStringLiteral("2"));
}

bool TKVForm::CloseQuery()
{
    FormCloseQuery();
    return true;
}

void TKVForm::setVisible(bool visible)
{
    // Only the main window's first request to become visible runs FirstShow, and before
    // QMainWindow::setVisible, so every window is initialised before the main window appears.
    if (visible && !m_shown && IsMainForm()) {
        m_shown = true;
        FirstShow();
    }
    QMainWindow::setVisible(visible);
}

void TKVForm::closeEvent(QCloseEvent* event)
{
    if (CloseQuery())
        event->accept();
}

void TKVForm::InitializeWithBox(TKVForm* form)
{
    try {
        // Returning here skips the reset below, which only a failed Initialize reaches.
        form->Initialize();
        return;
    } catch (const KvError& e) {
        ShowMessageBox(QStringLiteral("Error in initialize"),
                       form->objectName() + QStringLiteral("\r\n") + e.message());
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("Error in initialize"),
                       form->objectName() + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
    if (form->m_formRunning) { // the window's own steps after the base's failed
        form->m_formRunning = false;
        emit form->formRunningChanged(false);
    }
}

void TKVForm::FirstShow()
{
    // The language texts go in before any window's Initialize.
    ApplyLanguageFile();
    // Forms() returns a copy, so a window created by another window's Initialize is not
    // initialised here.
    for (TKVForm* form : Forms()) {
        if (form != this)
            InitializeWithBox(form);
    }
    InitializeWithBox(this);
    // Handlers set during Initialize are already stored when StartMaintenance decides whether to
    // start the 50 ms timer.
    StartMaintenance();
    // Handed over only once the timers run, as a later batch would be.
    ReceiveArguments(StartupArguments());
    SetProcessFormats();
}

void TKVForm::StartMaintenance()
{
    // The main window's timers and idle run the handlers of every window, in creation order.
    auto runAll = [](std::vector<TNotifyEvent> TKVForm::*handlers) {
        // Forms() is read on each tick, so windows created later take part and destroyed ones drop
        // out.
        for (TKVForm* form : Forms()) {
            // The index loop re-reads the size and the handler is copied before it runs: a handler
            // that adds to the same vector may reallocate it, and the new handler still runs in
            // this pass.
            for (size_t i = 0; i < (form->*handlers).size(); ++i) {
                const TNotifyEvent handler = (form->*handlers)[i];
                handler();
            }
        }
    };
    // Both timers are children of the main window and are deleted with it.
    m_tmr50 = new QTimer(this);
    m_tmr50->setInterval(50);
    connect(m_tmr50, &QTimer::timeout, this, [runAll] { runAll(&TKVForm::m_onMaint50); });
    // Twenty turns a second for no handler would only keep an idle program awake.
    const auto& forms = Forms();
    // The 50 ms timer starts only if some window already has a handler; otherwise SetOnMaint50
    // starts it later.
    if (std::any_of(forms.begin(), forms.end(), [](const TKVForm* f) { return !f->m_onMaint50.empty(); }))
        m_tmr50->start();
    m_tmr1000 = new QTimer(this);
    m_tmr1000->setInterval(1000);
    connect(m_tmr1000, &QTimer::timeout, this, [runAll] { runAll(&TKVForm::m_onMaint1000); });
    m_tmr1000->start();
    // Idle: the event loop has handled what was waiting and is about to wait for more.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        // If an idle handler runs a nested event loop, aboutToBlock fires again inside it;
        // m_inIdle stops the handlers from running within themselves.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this, runAll] {
            if (m_inIdle)
                return;
            m_inIdle = true;
            runAll(&TKVForm::m_onIdle);
            m_inIdle = false;
        });
    }
    m_activity = std::make_unique<TActivityFilter>();
    qApp->installEventFilter(m_activity.get());
}
