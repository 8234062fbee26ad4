#pragma once

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// Says when the firmware folder may have changed, so that its list is refreshed at once instead
// of on a fast timer: a file-system watcher on the folder and on each listed file (a file written
// in place changes no folder entry), and a slow poll for file systems that send no notices.
// A burst of notices (a file being copied) gives one changed() after kSettleMs.
//
// Inactive, it watches nothing and its timers are stopped. Main thread of its owner only.
class TFolderWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 400; // within half a second even without notices
    static constexpr int kSettleMs = 20;

    explicit TFolderWatch(QObject* parent = nullptr);

    // Starts watching (or watches anew) folder and files; changed() follows every notice and
    // every poll.
    void Watch(const QString& folder, const QStringList& files);
    void Stop();
    bool Active() const { return m_active; }

    QStringList Watched() const;

signals:
    void changed();

private:
    void Notice();

    QFileSystemWatcher* m_watcher;
    QTimer* m_poll;
    QTimer* m_settle;
    bool m_active = false;
};
