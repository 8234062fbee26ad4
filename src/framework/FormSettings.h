/*
 * Declares TFormSettings, which holds a window's section name and offers typed loads and saves of
 * its settings. The appGlobal flag on each call redirects the call to the shared "Global" section.
 */
#pragma once

#include "framework/KVIniFile.h"

#include <QString>

// How a window addresses the settings: its own section (its component name) or "Global".
class TFormSettings
{
public:
    // subkey becomes the section name as given, with no checking or case change.
    explicit TFormSettings(QString subkey) : m_subkey(std::move(subkey)) {}

    const QString& Subkey() const { return m_subkey; }
    QString Section(bool appGlobal) const;

    QString LoadRegString(const QString& name, const QString& def, bool appGlobal) const;
    int LoadRegInteger(const QString& name, int def, bool appGlobal) const;
    double LoadRegDouble(const QString& name, double def, bool appGlobal) const;
    bool LoadRegBool(const QString& name, bool def, bool appGlobal) const;

    void SaveRegString(const QString& name, const QString& val, bool appGlobal) const;
    void SaveRegInteger(const QString& name, int val, bool appGlobal) const;
    void SaveRegDouble(const QString& name, double val, bool appGlobal) const;
    void SaveRegBool(const QString& name, bool val, bool appGlobal) const;

private:
    QString m_subkey;
};

// Defined after the class, but only the member definitions use it, and they include this whole
// header.
inline constexpr const char* kGlobalSection = "Global";
