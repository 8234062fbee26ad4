/*
 * Runs folder passes on one detached thread that shares a TMailbox with the reader. Start puts a
 * request in the mailbox and wakes the worker. Work takes the request, lists the folder with the
 * lock released, and posts Done back to the reader's thread. Done starts the request parked in
 * m_next before emitting read(). m_running and m_next are touched only on the owner's thread; the
 * mailbox's mutex covers what the worker sees.
 */
#include "firmware/FolderReader.h"

#include "framework/PostCall.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

struct TFolderReader::TMailbox
{
    std::mutex mutex;
    std::condition_variable wake;
    TFolderReader* reader = nullptr; // null once the reader has gone: the worker ends
    std::optional<TRequest> job;
};

TFolderReader::TFolderReader(QObject* parent) : QObject(parent), m_mailbox(std::make_shared<TMailbox>())
{
    m_mailbox->reader = this;
    // The worker owns the mailbox with the reader and outlives it if a pass is under way.
    std::thread(&TFolderReader::Work, m_mailbox).detach();
}

TFolderReader::~TFolderReader()
{
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->reader = nullptr;
    }
    m_mailbox->wake.notify_all();
}

void TFolderReader::Read(const QString& map, const QHash<QString, QDateTime>& known, bool full)
{
    if (!m_running) {
        Start({map, known, full});
        return;
    }
    // A quick pass never replaces a full one still to come.
    if (!m_next || full || !m_next->full)
        m_next = std::make_unique<TRequest>(TRequest{map, known, full});
    else
        m_next->map = map;
}

void TFolderReader::Start(const TRequest& request)
{
    m_running = true;
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->job = request;
    }
    m_mailbox->wake.notify_all();
}

void TFolderReader::Work(std::shared_ptr<TMailbox> mailbox)
{
    std::unique_lock lock(mailbox->mutex);
    for (;;) {
        // The predicate handles both a notify that comes before the wait and a spurious wake.
        // Clearing the reader ends the loop even when a job is still set.
        mailbox->wake.wait(lock, [&] { return !mailbox->reader || mailbox->job; });
        if (!mailbox->reader)
            return;
        // Moved out while the lock is held, so the reader can hand over the next job as soon as
        // the lock is released for the pass.
        const TRequest request = std::move(*mailbox->job);
        mailbox->job.reset();
        lock.unlock();
        const QList<TListedFile> files = ListFirmwareFolder(request.map, request.known);
        lock.lock();
        // The pointer is checked again after the pass, under the lock the destructor also takes.
        // The request and the listing are captured by value for the call on the reader's thread.
        if (TFolderReader* reader = mailbox->reader)
            PostCall(reader, [reader, request, files] { reader->Done(request.map, files, request.full); });
    }
}

void TFolderReader::Done(const QString& map, const QList<TListedFile>& files, bool full)
{
    // m_running is cleared before Start, so a parked request starts at once and sets it again.
    // read() is emitted afterwards, so Busy() is still true in a handler when another pass was
    // waiting.
    m_running = false;
    if (m_next) {
        const TRequest next = *m_next;
        m_next.reset();
        Start(next);
    }
    emit read(map, files, full);
}
