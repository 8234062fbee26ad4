#pragma once

#include "framework/gui/KVForm.h"

class QAbstractButton;
class T2907V4monitor;

// The firmware downloader window, "Downloader". The terminal window hands it its "Downloader"
// button (down shows the window, up hides it) and the device monitor thread it drives.
class TfrmDownloader : public TKVForm
{
    Q_OBJECT
public:
    explicit TfrmDownloader(QWidget* parent = nullptr);

    void SetEnablebutton(QAbstractButton* button);
    void SetMonitor(T2907V4monitor* monitor) { m_monitor = monitor; }
    T2907V4monitor* Monitor() const { return m_monitor; }

private:
    T2907V4monitor* m_monitor = nullptr;
};
