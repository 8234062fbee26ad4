#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the program path into a fresh temporary folder for one test, so settings, data and
// credentials land there, and puts the previous program path back afterwards.
class TempProgram
{
public:
    explicit TempProgram(const QString& exeName = QStringLiteral("kv2907tool"));
    ~TempProgram();

    QString Dir() const { return m_dir.path(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
