#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <sys/stat.h>

// Points XDG_RUNTIME_DIR at a fresh user-only folder for one test (helper processes started
// meanwhile inherit it), so lock files of tests never meet those of a running program.
class PrivateRuntimeDir
{
public:
    PrivateRuntimeDir()
        : m_previous(qgetenv("XDG_RUNTIME_DIR")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    ~PrivateRuntimeDir()
    {
        if (m_hadPrevious)
            qputenv("XDG_RUNTIME_DIR", m_previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QString Path() const { return m_dir.path(); }
    // Where the lock files go.
    QString LockDir() const { return m_dir.path() + QStringLiteral("/kv2907"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
