#pragma once

#include "app/EventsLine.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

// What the controls of a pane's log row should show after a change.
struct TLogControls
{
    bool logOnEnabled = false; // the "Log On" button
    bool clearEnabled = false; // the log row's "Clear" button
    bool pickerEnabled = true; // the file picker; fixed while logging

    bool operator==(const TLogControls&) const = default;
};

// The log file of one pane (Monitor or Terminal): each line the pane ends is appended with the
// time of the previous write and the interval between the two writes before that.
class TLogFileRec
{
public:
    // Opens an existing log file in mode (appending a line, or truncating it); nullptr when it
    // cannot. Tests hand in devices that fail on purpose.
    using TOpener =
        std::function<std::unique_ptr<QIODevice>(const QString& fileName, QIODevice::OpenMode mode)>;

    static inline const QString kStartMarker = QStringLiteral("------- Terminal log started -------");
    static inline const QString kStopMarker = QStringLiteral("------- Terminal log stopped -------");

    explicit TLogFileRec(TEventsLine events, TOpener opener = {});

    QString FileName;    // the log file in use or last used
    QString LogStr;      // the pane's current line since its last line end
    QDateTime lastlogdt; // last write, or switching logging on
    QDateTime ONow;      // the pane's last line end
    QDateTime T1;        // previous write; the zero date until the first
    qint64 T2 = 0;       // milliseconds between the two writes before that

    // Sets lastlogdt and ONow to now (the window's initialisation).
    void Start();

    // Appends "<T1 or -> <T2 seconds, %6.1f> | s" and CR LF; a failure adds "Error in log" to the
    // Events pane. The times move on either way.
    void LogLine(const QString& s);

    // The "Log On" button was clicked (or its restored state is re-applied): pickerFile is the
    // file the picker shows, logOn the button's state.
    TLogControls LogOnChanged(const QString& pickerFile, bool logOn);

    // The picker reports a newly chosen file.
    TLogControls LogFileSelected(const QString& pickerFile);

    // The log row's "Clear": truncates the picker's file when it exists; raises KvError when the
    // system refuses.
    void ClearLogFile(const QString& pickerFile);

private:
    TEventsLine m_events;
    TOpener m_opener;
};

// The zero date-time (30 December 1899, midnight): "no write yet".
QDateTime ZeroDateTime();
