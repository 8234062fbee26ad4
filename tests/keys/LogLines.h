/*
 * Gathers TKeysLog calls from any thread into a mutex-guarded list, which tests read once the
 * logging is done.
 */
#pragma once

#include "keys/KeysLog.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

// Collects log lines from any thread.
struct TLogLine
{
    int32_t code;
    QString text;
    uint32_t colour;
};

class TLogLines
{
public:
    TKeysLog Sink()
    {
        // The sink captures this, so the TLogLines must outlive every holder of the sink.
        return [this](int32_t code, const QString& text, uint32_t colour) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back({code, text, colour});
        };
    }
    std::vector<TLogLine> Lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TLogLine& l : Lines())
            texts << l.text;
        return texts;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<TLogLine> m_lines;
};
