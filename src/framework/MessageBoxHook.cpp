/*
 * Routes message boxes through a replaceable hook and marshals each call to the application
 * object's thread with PostCall when it comes from elsewhere.
 */
#include "framework/MessageBoxHook.h"

#include "framework/PostCall.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>
#include <mutex>

namespace {

std::mutex g_hookMutex; // guards g_hook only; never held while the hook runs
std::function<void(const QString&, const QString&)> g_hook;

void RunHook(const QString& title, const QString& text)
{
    std::function<void(const QString&, const QString&)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        // The hook is copied under the lock and run outside it, so a hook that blocks on a modal
        // box or sets a new hook never holds up other callers.
        hook = g_hook;
    }
    if (hook)
        hook(title, text);
    else
        qWarning().noquote() << title + QStringLiteral(": ") + text;
}

} // namespace

void SetMessageBoxHook(std::function<void(const QString& title, const QString& text)> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void ShowMessageBox(const QString& title, const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Title and text are captured by value. RunHook reads g_hook only when the posted call
        // runs, so the hook set at that moment is the one used.
        PostCall(app, [title, text] { RunHook(title, text); });
        return;
    }
    RunHook(title, text);
}
