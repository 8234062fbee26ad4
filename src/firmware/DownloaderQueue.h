#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// What the monitor thread told the downloader since the last look.
struct TDownloaderNews
{
    struct TLine
    {
        QString text;
        uint32_t color = 0; // 00BBGGRR
    };
    std::optional<QString> hwid;   // pnHWID's new text (two spaces, then the HWID)
    std::optional<QString> devEui; // pnDevEUI's new text (two spaces, then the DevEUI)
    QList<TLine> lines;            // for the log pane, in order
};

// The downloader's queue on the message bus: it takes the monitor thread's records (module id
// 'B') from Open until Close or destruction, and Drain sorts them for the window: code 4096 sets
// the HWID panel, 4097 the DevEUI panel, every other record is a line of the log pane. Owner's
// thread only.
class TDownloaderQueue
{
public:
    TDownloaderQueue() = default;
    ~TDownloaderQueue();
    TDownloaderQueue(const TDownloaderQueue&) = delete;
    TDownloaderQueue& operator=(const TDownloaderQueue&) = delete;

    // Registers the queue (once; a second call keeps the first queue).
    void Open();
    void Close();
    bool IsOpen() const { return m_handle >= 0; }
    int32_t Handle() const { return m_handle; }

    // Takes every record waiting.
    TDownloaderNews Drain();

private:
    int32_t m_handle = -1;
};
