/*
 * Combines a QFileSystemWatcher with two timers. The repeating poll emits changed() directly. The
 * single-shot settle timer is started by Notice on the first notice of a burst and emits changed()
 * when it runs out. Watch replaces the whole watched set and starts the poll; Stop clears the set
 * and both timers.
 */
#include "firmware/FolderWatch.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QTimer>

TFolderWatch::TFolderWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_poll(new QTimer(this)),
      m_settle(new QTimer(this))
{
    m_poll->setInterval(kPollMs);
    m_poll->setTimerType(Qt::CoarseTimer);
    m_settle->setInterval(kSettleMs);
    m_settle->setSingleShot(true);
    connect(m_poll, &QTimer::timeout, this, &TFolderWatch::changed);
    connect(m_settle, &QTimer::timeout, this, &TFolderWatch::changed);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TFolderWatch::Notice);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TFolderWatch::Notice);
}

void TFolderWatch::Watch(const QString& folder, const QStringList& files)
{
    // The old paths are dropped first, so a change of folder leaves none of the previous folder's
    // files watched. An empty list is skipped because removePaths warns about it.
    const QStringList old = m_watcher->files() + m_watcher->directories();
    if (!old.isEmpty())
        m_watcher->removePaths(old);
    QStringList paths = files;
    if (!folder.isEmpty())
        paths.prepend(QDir::cleanPath(folder));
    // A path that cannot be watched (gone, or no notices on this file system) is left to the poll.
    if (!paths.isEmpty())
        m_watcher->addPaths(paths);
    m_active = true;
    if (!m_poll->isActive())
        m_poll->start();
}

void TFolderWatch::Stop()
{
    m_active = false;
    m_poll->stop();
    m_settle->stop();
    const QStringList old = m_watcher->files() + m_watcher->directories();
    if (!old.isEmpty())
        m_watcher->removePaths(old);
}

QStringList TFolderWatch::Watched() const
{
    return m_watcher->directories() + m_watcher->files();
}

void TFolderWatch::Notice()
{
    // While the settle timer runs, further notices are ignored: ten notices within 20 ms give a
    // single changed().
    if (m_active && !m_settle->isActive())
        m_settle->start();
}
