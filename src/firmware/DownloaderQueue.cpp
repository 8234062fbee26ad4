/*
 * Holds one message-bus buffer handle, -1 meaning closed, and sorts the records waiting in it into
 * TDownloaderNews for the window's timer.
 */
#include "firmware/DownloaderQueue.h"

#include "bus/KVMessageRec.h"
#include "bus/uKVMessages.h"

TDownloaderQueue::~TDownloaderQueue()
{
    Close();
}

void TDownloaderQueue::Open()
{
    if (m_handle < 0)
        m_handle = NewMsgBuffer(QString(kModDeviceMonitor));
}

void TDownloaderQueue::Close()
{
    if (m_handle < 0)
        return;
    FreeMsgBuffer(m_handle);
    m_handle = -1;
}

TDownloaderNews TDownloaderQueue::Drain()
{
    TDownloaderNews news;
    if (m_handle < 0)
        return news;
    TKVMessageRec mr;
    while (ReadMsg(m_handle, mr)) {
        switch (mr.Code) {
        case kMsgHwidSet:
            // If several HWID records wait, each overwrites the last, so a single Drain yields
            // only the latest; the same holds for the DevEUI.
            news.hwid = QStringLiteral("  ") + mr.Msg;
            break;
        case kMsgDevEuiSet:
            news.devEui = QStringLiteral("  ") + mr.Msg;
            break;
        default:
            news.lines.append({mr.Msg, mr.Color});
            break;
        }
    }
    return news;
}
