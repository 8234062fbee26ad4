#pragma once

#include "framework/FormSettings.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QTimer;
class TActivityFilter;
class TVersionInfo;

// The base of every window of the program. A TKVForm is a QMainWindow (so every window can have a
// status bar and tool bars); the first one created is the main window.
//
// What every window gets:
//   - Create: the process-wide formats (ProcessFormats.h), Subkey = objectName = the component
//     name given, window colour TagColor1; the main window's caption "<title> (V <version>)", and
//     closing the main window ends every request a window waits for (WindowWait::EndWaitsOnClose).
//   - Initialize (once, from the main window's first show): LoadIni, SetColors, FormRunning.
//   - LoadIni / SaveIni: geometry and the controls of ControlSettings.h in the window's section;
//     SaveIni runs when the window is destroyed and never throws out of the destructor.
//   - SetColors by the "Tag" property of the controls (FormColors.h).
//   - LoadReg... / SaveReg...: one key in the window's section or in "Global".
//   - Closing is never refused (CloseQuery answers true after the window's own FormCloseQuery).
//
// What the main window adds, at its first show, in this order: the language file applied to all
// windows; Initialize of every other TKVForm in creation order, then its own ("Error in
// initialize" box naming a window whose Initialize raised; the others go on); the 50 ms and
// 1000 ms maintenance timers and the idle handlers; the activity counters (key presses, left and
// right button presses, each stopping at 255); the start-up arguments handed to itself as a batch
// (StartupArguments), so OnNewArguments sees them exactly as a later hand-over.
//
// How main uses it (see also SingleInstance.h, SignalClose.h, GuiMessageBox.h):
//     QApplication app(argc, argv);
//     SetProgramPath(QCoreApplication::applicationFilePath());
//     InstallGuiMessageBoxHook();
//     InstallLanguageWindowTexts();                  // window texts for the language file
//     TSingleInstance instance;
//     LibHooks().handedToRunningInstance = [&] { return instance.CheckSingleInstance(args); };
//     LibHooks().loadLanguage = LoadLanguageFile;    LibHooks().releaseLanguage = ReleaseLanguageFile;
//     if (!KvLibStartup()) return 0;
//     TKVForm::SetStartupArguments(args);
//     {   auto form22 = std::make_unique<TForm22>(...);  // main window first, then the others
//         ...
//         QObject::connect(&instance, &TSingleInstance::textReceived, form22.get(), &TKVForm::ReceiveText);
//         CloseMainFormOnSignals();
//         form22->show(); rc = app.exec();
//     }   // windows destroyed (settings saved) before
//     KvLibShutdown();
class TKVForm : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(bool formRunning READ FormRunning NOTIFY formRunningChanged)
    Q_PROPERTY(bool attached READ Attached NOTIFY attachedChanged)

public:
    using TNotifyEvent = std::function<void()>;

    // name is the component name: objectName, accessible description and Subkey.
    explicit TKVForm(const QString& name, QWidget* parent = nullptr);
    // Saves the settings (SaveIniOnce).
    ~TKVForm() override;

    // SaveIni, once, never throwing: an error shows its box and ends this window's saving. The
    // base destructor calls it, but by then only the base's SaveIni is reachable: a window that
    // overrides SaveIni calls SaveIniOnce in its own destructor. Nothing is saved for a window
    // whose LoadIni never ran, so a window that never initialised does not overwrite its settings.
    void SaveIniOnce() noexcept;

    // The window's one-time start; overrides call the base first.
    virtual void Initialize();
    virtual void LoadIni();
    virtual void SaveIni(); // shows "fout in TKVForm.SaveIni: ..." and raises KvError on a failed write
    virtual bool LoadRegBool(const QString& name, bool def, bool appGlobal) const;
    virtual void SaveRegBool(const QString& name, bool val, bool appGlobal);
    virtual void Detach();
    // Sets Attached and clears the text selection of every picker on the window (a picker marks
    // its inner combo box with the property "kvPicker" = true).
    virtual void Attach(QWidget* pn);

    QString LoadRegString(const QString& name, const QString& def, bool appGlobal) const;
    int LoadRegInteger(const QString& name, int def, bool appGlobal) const;
    double LoadRegDouble(const QString& name, double def, bool appGlobal) const;
    void SaveRegString(const QString& name, const QString& val, bool appGlobal);
    void SaveRegInteger(const QString& name, int val, bool appGlobal);
    void SaveRegDouble(const QString& name, double val, bool appGlobal);

    void SetColors();

    const QString& Subkey() const { return m_settings.Subkey(); }
    bool FormRunning() const { return m_formRunning; }
    bool Attached() const { return m_attached; }
    const QStringList& Arguments() const { return m_arguments; }
    const QString& Versionname() const { return m_versionName; } // main window only
    bool IsMainForm() const;

    // Handlers appended in order; never removed or replaced. Run on the main window's timers and
    // idle (whichever window they are given to).
    void SetOnMaint50(TNotifyEvent handler);
    void SetOnMaint1000(TNotifyEvent handler);
    void SetOnIdle(TNotifyEvent handler);
    void SetOnNewArguments(TNotifyEvent handler);

    // Every live TKVForm in creation order; the main window is the first created.
    static QList<TKVForm*> Forms();
    static TKVForm* MainForm();
    // The arguments the main window hands itself at its first show (default: the command line
    // without the program path).
    static void SetStartupArguments(const QStringList& arguments);

public slots:
    // One text of a batch: "1" clears Arguments, "2" brings the application to the front and calls
    // OnNewArguments, anything else is appended to Arguments.
    void ReceiveText(const QString& text);
    // "1", each argument, "2".
    void ReceiveArguments(const QStringList& arguments);

signals:
    void formRunningChanged(bool running);
    void attachedChanged(bool attached);
    void newArguments(const QStringList& arguments); // with OnNewArguments

protected:
    // The window's own close-query step; true lets it close. The base answers true.
    virtual bool FormCloseQuery() { return true; }
    // Runs FormCloseQuery and then agrees: a TKVForm always closes.
    bool CloseQuery();

    // The main window's first show runs the start-up sequence before the window appears.
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;

    const TFormSettings& Settings() const { return m_settings; }

private:
    void FirstShow();
    static void InitializeWithBox(TKVForm* form);
    void StartMaintenance();

    TFormSettings m_settings;
    bool m_formRunning = false;
    bool m_attached = false;
    bool m_shown = false;
    bool m_iniLoaded = false;
    bool m_iniSaved = false;
    bool m_inIdle = false;
    QStringList m_arguments;
    QString m_versionName;
    TNotifyEvent m_onNewArguments;
    std::vector<TNotifyEvent> m_onMaint50;
    std::vector<TNotifyEvent> m_onMaint1000;
    std::vector<TNotifyEvent> m_onIdle;
    QTimer* m_tmr50 = nullptr;
    QTimer* m_tmr1000 = nullptr;
    std::unique_ptr<TVersionInfo> m_versionInfo;
    std::unique_ptr<TActivityFilter> m_activity;
};
