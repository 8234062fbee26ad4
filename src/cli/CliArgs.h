#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <map>

// One option a subcommand takes: "--name VALUE" when valueName is set, else a flag "--name".
struct TCliOption
{
    const char* name;
    const char* valueName = nullptr;
};

// The arguments of one subcommand, parsed the one way every subcommand parses them: options
// anywhere, "--" ending them, positional arguments in order. Every fault is a TUsageError
// (exit 2) with one of a few texts:
//   unknown option "--x"     --x needs VALUE       --x given twice      --x is missing
//   too many arguments       NAME is missing       --x needs <what>, not "text"
class TCliArgs
{
public:
    // positional names the positional arguments in order ("PORT", "FILE"); the first `required`
    // of them must be given.
    TCliArgs(const QStringList& args, std::initializer_list<TCliOption> options,
             std::initializer_list<const char*> positional, int required);

    bool Has(const char* option) const;
    // Options the subcommand cannot do without.
    void Require(std::initializer_list<const char*> options) const;
    QString Value(const char* option, const QString& def = QString()) const;

    // A whole number within [min, max]; def when the option is absent.
    int Integer(const char* option, int def, int min, int max) const;
    // A finite number within [min, max] (no "nan", no "inf"); def when the option is absent.
    double Number(const char* option, double def, double min, double max) const;

    qsizetype Count() const { return m_positional.size(); }
    // The positional argument at index; empty when it was not given.
    QString At(qsizetype index) const { return m_positional.value(index); }

private:
    std::map<QString, QString> m_values; // by option name, dashes included
    QStringList m_positional;
};
