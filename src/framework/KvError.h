#pragma once

#include <QString>
#include <exception>

// The one exception type of the program: a failure that carries a text for the user.
class KvError : public std::exception
{
public:
    explicit KvError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raises a general error whose text is msg.
[[noreturn]] void RaiseError(const QString& msg);
