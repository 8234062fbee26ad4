#pragma once

#include <QByteArray>
#include <functional>

// What the simulated firmware makes of the bytes the host sends on the text side: typed lines on
// either channel (bit 7 set for the terminal channel), the reboot command "|Res|" on the monitor
// channel, and a key block: $01, a length byte, that many bytes. A key block that stops arriving
// for a second is given up, so a stray $01 cannot take the console over.
class TSimConsole
{
public:
    struct THandlers
    {
        std::function<void(int pane, const QByteArray& line)> line; // pane 0 monitor, 1 terminal
        std::function<void()> restart;
        std::function<void(const QByteArray& block)> keyBlock;
        std::function<void()> keyBlockIncomplete;
    };

    static constexpr int kMaxLine = 256; // longer typed lines are cut
    static constexpr qint64 kKeyBlockTimeoutMs = 1000;

    explicit TSimConsole(THandlers handlers) : m_h(std::move(handlers)) {}

    void Input(const QByteArray& bytes, qint64 nowMs);
    void Tick(qint64 nowMs);

private:
    void Char(int pane, char c);

    enum class TState
    {
        Text,
        KeyLength,
        KeyData,
    };

    THandlers m_h;
    TState m_state = TState::Text;
    int m_keyLength = 0;
    QByteArray m_key;
    qint64 m_lastKeyByteMs = 0;
    QByteArray m_line[2];
    QByteArray m_recent; // the last monitor characters, to spot "|Res|"
};
