/*
 * Parses one command's arguments in a single pass in the constructor, splitting them into option
 * values and positional arguments. The accessors then only look values up and check ranges, and
 * every fault is thrown as TUsageError.
 */
#include "cli/CliArgs.h"

#include "cli/CliCommand.h"

#include <cmath>

namespace {

[[noreturn]] void Wrong(const char* option, const QString& what, const QString& text)
{
    // For example: --baud needs a whole number from 1 to 100000000, not "abc".
    throw TUsageError{QStringLiteral("%1 needs %2, not \"%3\"").arg(QLatin1String(option), what, text)};
}

} // namespace

TCliArgs::TCliArgs(const QStringList& args, std::initializer_list<TCliOption> options,
                   std::initializer_list<const char*> positional, int required)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only the first "--" ends the options; a later "--" is kept as a positional argument.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A single-dash word such as "-5" is positional, unless it directly follows an option that
        // takes a value.
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            // There can be no more positional arguments than declared names: with names {"PORT"},
            // a second word gives "too many arguments".
            if (m_positional.size() >= static_cast<qsizetype>(positional.size()))
                throw TUsageError{QStringLiteral("too many arguments")};
            m_positional << arg;
            continue;
        }
        const TCliOption* known = nullptr;
        // Matching is exact, so "--baud=9600" is an unknown option.
        for (const TCliOption& option : options)
            if (arg == QLatin1String(option.name))
                known = &option;
        if (!known)
            throw TUsageError{QStringLiteral("unknown option \"%1\"").arg(arg)};
        // Flags and valued options alike may be given only once.
        if (m_values.count(arg))
            throw TUsageError{QStringLiteral("%1 given twice").arg(arg)};
        if (!known->valueName) {
            m_values[arg] = QString();
            continue;
        }
        if (i + 1 >= args.size())
            throw TUsageError{QStringLiteral("%1 needs %2").arg(arg, QLatin1String(known->valueName))};
        // The next argument is taken as the value whatever it looks like, even "--" or another
        // option.
        m_values[arg] = args.at(++i);
    }
    // The message names the first missing argument: with names {PORT, FILE}, required 2 and one
    // given, it says "FILE is missing".
    if (m_positional.size() < required)
        throw TUsageError{
            QStringLiteral("%1 is missing").arg(QLatin1String(positional.begin()[m_positional.size()]))};
}

bool TCliArgs::Has(const char* option) const
{
    return m_values.count(QLatin1String(option)) != 0;
}

void TCliArgs::Require(std::initializer_list<const char*> options) const
{
    for (const char* option : options)
        if (!Has(option))
            throw TUsageError{QStringLiteral("%1 is missing").arg(QLatin1String(option))};
}

QString TCliArgs::Value(const char* option, const QString& def) const
{
    const auto it = m_values.find(QLatin1String(option));
    return it == m_values.end() ? def : it->second;
}

int TCliArgs::Integer(const char* option, int def, int min, int max) const
{
    if (!Has(option))
        return def;
    const QString text = Value(option);
    bool ok = false;
    // toInt fails on fractions and on values beyond int, so "1.5" is reported like an out-of-range
    // value.
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        Wrong(option, QStringLiteral("a whole number from %1 to %2").arg(min).arg(max), text);
    return value;
}

double TCliArgs::Number(const char* option, double def, double min, double max) const
{
    if (!Has(option))
        return def;
    const QString text = Value(option);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < min || value > max)
        Wrong(option, QStringLiteral("a number from %1 to %2").arg(min).arg(max), text);
    return value;
}
