/*
 * Splits the host's text-side bytes with a three-state machine. In Text, characters go to the
 * monitor line buffer, or to the terminal buffer when bit 7 is set. $01 switches to reading a
 * length byte and then that many key bytes, passed on through keyBlock. Tick gives up on a key
 * block that has been silent for over kKeyBlockTimeoutMs.
 */
#include "SimConsole.h"

void TSimConsole::Input(const QByteArray& bytes, qint64 nowMs)
{
    for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        switch (m_state) {
        case TState::KeyLength:
            m_lastKeyByteMs = nowMs;
            m_keyLength = b;
            m_key.clear();
            // A length of 0 delivers an empty block at once.
            if (m_keyLength == 0) {
                m_state = TState::Text;
                m_h.keyBlock(m_key);
            } else {
                m_state = TState::KeyData;
            }
            break;
        case TState::KeyData:
            m_lastKeyByteMs = nowMs;
            m_key.append(c);
            if (m_key.size() == m_keyLength) {
                m_state = TState::Text;
                m_h.keyBlock(m_key);
            }
            break;
        case TState::Text:
            // $01 only starts a block in Text. Inside key data it is an ordinary byte.
            if (b == 0x01) {
                m_state = TState::KeyLength;
                m_lastKeyByteMs = nowMs;
            } else if (b >= 0x80) {
                // Bit 7 is stripped, so 0xC1 reaches the terminal pane as 'A'.
                Char(1, static_cast<char>(b & 0x7F));
            } else {
                Char(0, c);
            }
            break;
        }
    }
}

void TSimConsole::Tick(qint64 nowMs)
{
    if (m_state != TState::Text && nowMs - m_lastKeyByteMs > kKeyBlockTimeoutMs) {
        m_state = TState::Text;
        m_h.keyBlockIncomplete();
    }
}

void TSimConsole::Char(int pane, char c)
{
    QByteArray& line = m_line[pane];
    if (pane == 0) {
        m_recent.append(c);
        if (m_recent.size() > 5)
            m_recent.remove(0, m_recent.size() - 5);
        // Only monitor characters count toward the match. A match clears the monitor line and
        // hands control to restart.
        if (m_recent == "|Res|") {
            m_recent.clear();
            line.clear();
            m_h.restart();
            return;
        }
    }
    // '\r' delivers the line and '\n' is dropped. Characters beyond 256 are lost, but the cut line
    // is still delivered.
    if (c == '\r') {
        const QByteArray done = line;
        line.clear();
        m_h.line(pane, done);
    } else if (c != '\n' && line.size() < kMaxLine) {
        line.append(c);
    }
}
