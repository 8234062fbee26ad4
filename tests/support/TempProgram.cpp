/*
 * Swaps the program path to the temporary folder and back, releasing the settings object before
 * each swap.
 */
#include "support/TempProgram.h"

#include "framework/AppIni.h"
#include "framework/ProgramPath.h"

TempProgram::TempProgram(const QString& exeName) : m_previous(ProgramPath())
{
    ReleaseAppIni();
    SetProgramPath(m_dir.filePath(exeName));
}

TempProgram::~TempProgram()
{
    ReleaseAppIni();
    SetProgramPath(m_previous);
}
