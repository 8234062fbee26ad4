#pragma once

#include <QString>
#include <concepts>
#include <cstdint>

// One argument of FormatText / LFormat: an integer (with the width of its C++ type, which %u
// and %x of a negative value use), a floating-point number or a text.
class TFormatArg
{
public:
    enum class Kind
    {
        Integer,
        Float,
        Text,
    };

    template <std::integral T>
    TFormatArg(T value) // NOLINT: implicit, so LFormat(fmt, 3, 115200) reads naturally
        : m_kind(Kind::Integer), m_integer(static_cast<int64_t>(value)), m_wide(sizeof(T) > 4),
          m_unsigned(std::is_unsigned_v<T>)
    {
    }
    template <std::floating_point T>
    TFormatArg(T value) : m_kind(Kind::Float), m_float(static_cast<double>(value))
    {
    }
    TFormatArg(const QString& text) : m_kind(Kind::Text), m_text(text) {}
    TFormatArg(const char* utf8) : m_kind(Kind::Text), m_text(QString::fromUtf8(utf8)) {}

    Kind kind() const { return m_kind; }
    int64_t integer() const { return m_integer; }
    // The value as %u and %x see it: negative values in the two's complement of the type's width.
    uint64_t asUnsigned() const;
    double real() const { return m_float; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    int64_t m_integer = 0;
    bool m_wide = false;
    bool m_unsigned = false;
    double m_float = 0;
    QString m_text;
};
