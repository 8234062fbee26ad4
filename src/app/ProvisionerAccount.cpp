/*
 * Loads the machine identity, creates the keys-tool core and initialises it without its listener.
 * It then sets the company, user and default e-mail saved in the frmKeysTool section, keeping the
 * core's own e-mail and remarks when none was saved, and checks the login last.
 */
#include "app/ProvisionerAccount.h"

#include "framework/AppIni.h"
#include "framework/MachineIdentity.h"
#include "keys/KeysToolCore.h"

void LogInWithSavedAccount(TKeysToolCore& core)
{
    const QString section = QStringLiteral("frmKeysTool");
    ReadMachineIdentity();
    core.Create();
    core.Initialize(false);
    core.SetAccount(AppIni().ReadString(section, QStringLiteral("ED_edCompany"), QString()),
                    AppIni().ReadString(section, QStringLiteral("ED_edUser"), QString()));
    core.SetDefaults(AppIni().ReadString(section, QStringLiteral("ED_edDefEMail"), core.DefEMail()),
                     core.DefRemarks());
    core.CheckLogin();
}
