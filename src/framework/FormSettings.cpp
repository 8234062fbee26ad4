/*
 * Each load and save forwards straight to AppIni, under the window's own section or the "Global"
 * one, as chosen by appGlobal. Nothing is cached here: every call reads or writes through AppIni.
 * Each load returns its def argument as AppIni's default for a missing name.
 */
#include "framework/FormSettings.h"

#include "framework/AppIni.h"

QString TFormSettings::Section(bool appGlobal) const
{
    // m_subkey is returned unchanged, so two windows with the same subkey share one section.
    return appGlobal ? QString::fromLatin1(kGlobalSection) : m_subkey;
}

QString TFormSettings::LoadRegString(const QString& name, const QString& def, bool appGlobal) const
{
    // The loaders differ only in which typed AppIni read they call; parsing and fallback to def
    // are AppIni's.
    return AppIni().ReadString(Section(appGlobal), name, def);
}

int TFormSettings::LoadRegInteger(const QString& name, int def, bool appGlobal) const
{
    return AppIni().ReadInteger(Section(appGlobal), name, def);
}

double TFormSettings::LoadRegDouble(const QString& name, double def, bool appGlobal) const
{
    return AppIni().ReadFloat(Section(appGlobal), name, def);
}

bool TFormSettings::LoadRegBool(const QString& name, bool def, bool appGlobal) const
{
    return AppIni().ReadBool(Section(appGlobal), name, def);
}

void TFormSettings::SaveRegString(const QString& name, const QString& val, bool appGlobal) const
{
    // The savers mirror the loaders, so a value saved with a given appGlobal is read back with the
    // same flag.
    AppIni().WriteString(Section(appGlobal), name, val);
}

void TFormSettings::SaveRegInteger(const QString& name, int val, bool appGlobal) const
{
    AppIni().WriteInteger(Section(appGlobal), name, val);
}

void TFormSettings::SaveRegDouble(const QString& name, double val, bool appGlobal) const
{
    AppIni().WriteFloat(Section(appGlobal), name, val);
}

void TFormSettings::SaveRegBool(const QString& name, bool val, bool appGlobal) const
{
    AppIni().WriteBool(Section(appGlobal), name, val);
}
