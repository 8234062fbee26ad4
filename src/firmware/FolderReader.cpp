#include "firmware/FolderReader.h"

#include <mutex>
#include <thread>

struct TFolderReader::TMailbox
{
    std::mutex mutex;
    TFolderReader* reader = nullptr;
};

TFolderReader::TFolderReader(QObject* parent) : QObject(parent), m_mailbox(std::make_shared<TMailbox>())
{
    m_mailbox->reader = this;
}

TFolderReader::~TFolderReader()
{
    std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->reader = nullptr;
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
    // The worker holds copies only and posts its result through the mailbox.
    std::thread([mailbox = m_mailbox, request] {
        const QList<TListedFile> files = ListFirmwareFolder(request.map, request.known);
        std::lock_guard lock(mailbox->mutex);
        if (TFolderReader* reader = mailbox->reader)
            QMetaObject::invokeMethod(
                reader, [reader, request, files] { reader->Done(request.map, files, request.full); },
                Qt::QueuedConnection);
    }).detach();
}

void TFolderReader::Done(const QString& map, const QList<TListedFile>& files, bool full)
{
    m_running = false;
    if (m_next) {
        const TRequest next = *m_next;
        m_next.reset();
        Start(next);
    }
    emit read(map, files, full);
}
