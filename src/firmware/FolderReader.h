#pragma once

#include "firmware/FolderListing.h"

#include <QObject>
#include <memory>

// Makes the passes over the firmware folder on a worker thread of its own, so the window thread
// never waits for the file system (a folder on a share that stops answering would freeze it). One
// pass runs at a time; a pass asked for meanwhile runs after it (only the latest, a full one
// winning over a quick one). read() reaches the owner's thread queued. Owner's thread only; when
// the reader goes, its worker ends after the pass it may be running, whose result is dropped.
//
// Lock: TMailbox::mutex (owned by the mailbox that the reader shares with its worker) guards the
// mailbox's reader pointer and job; the worker holds it while taking a job and while posting its
// result (never during a pass), the reader while handing over a job or clearing the pointer, so
// a result is never posted to a reader that has gone.
class TFolderReader : public QObject
{
    Q_OBJECT
public:
    explicit TFolderReader(QObject* parent = nullptr);
    ~TFolderReader() override;

    // A pass over map; known as for ListFirmwareFolder (empty for a full pass).
    void Read(const QString& map, const QHash<QString, QDateTime>& known, bool full);
    // A pass is running or waiting.
    bool Busy() const { return m_running || m_next != nullptr; }

signals:
    void read(const QString& map, const QList<TListedFile>& files, bool full);

private:
    struct TRequest
    {
        QString map;
        QHash<QString, QDateTime> known;
        bool full = false;
    };
    struct TMailbox;
    static void Work(std::shared_ptr<TMailbox> mailbox);
    void Start(const TRequest& request);
    void Done(const QString& map, const QList<TListedFile>& files, bool full);

    bool m_running = false;
    std::unique_ptr<TRequest> m_next;
    std::shared_ptr<TMailbox> m_mailbox;
};
