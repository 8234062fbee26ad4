// kv2907 keysvr: checks a station's access to the key server without the keys tool window, logging
// in exactly as the keys tool does at start-up.
#include "cli/CliCommand.h"
#include "framework/AppIni.h"
#include "framework/KvError.h"
#include "framework/MachineIdentity.h"
#include "keys/KeysToolCore.h"

#include <QRegularExpression>

namespace {

const QString kWindowSection = QStringLiteral("frmKeysTool");

// Takes "--name VALUE" out of args; def when absent.
QString TakeOption(QStringList& args, const QString& name, const QString& def)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return def;
    if (at + 1 >= args.size())
        throw TUsageError{name + QStringLiteral(" needs a value")};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

// The keys tool's core, logged in with the window's saved account and the credentials file.
// Raises KvError with the failure's message.
void LogIn(TKeysToolCore& core, QString& lastError)
{
    ReadMachineIdentity();
    core.SetLog([&lastError](int32_t code, const QString& text, uint32_t) {
        if (code < 0)
            lastError = text;
    });
    core.Create();
    core.Initialize(false);
    core.company = AppIni().ReadString(kWindowSection, QStringLiteral("ED_edCompany"), QString());
    core.user = AppIni().ReadString(kWindowSection, QStringLiteral("ED_edUser"), QString());
    core.defEMail = AppIni().ReadString(kWindowSection, QStringLiteral("ED_edDefEMail"), core.defEMail);
    core.CheckLogin();
    if (!lastError.isEmpty())
        RaiseError(lastError);
    if (!core.Connected())
        RaiseError(QStringLiteral("Login refused for %1/%2").arg(core.company, core.user));
}

int Info(const TCliIo& io)
{
    TKeysToolCore core;
    QString lastError;
    LogIn(core, lastError);
    const TKeyCounters& k = core.Counters();
    const auto line = [&io](const char* name, int32_t inUse, int32_t allowed) {
        io.PrintLine(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(inUse).arg(allowed - inUse));
    };
    line("Norv", k.NorvInUse, k.NorvAlowed);
    line("LoRaOTAA", k.LoRaOTAAInUse, k.LoRaOTAAAlowed);
    line("Sigfox", k.SFXInUse, k.SFXAlowed);
    line("LoRaABP", k.LoRaABPInUse, k.LoRaABPAlowed);
    return kExitOk;
}

int Keys(QStringList args, const TCliIo& io)
{
    const QString flags = TakeOption(args, QStringLiteral("--flags"), QStringLiteral("00010"));
    const QString appEui = TakeOption(args, QStringLiteral("--appeui"), QStringLiteral("0000000000000000"));
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        throw TUsageError{QStringLiteral("keys needs one HWID")};
    if (!QRegularExpression(QStringLiteral("^[01]{5}$")).match(flags).hasMatch())
        throw TUsageError{QStringLiteral("--flags needs five characters 0 or 1")};
    if (!QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{16}$")).match(appEui).hasMatch())
        throw TUsageError{QStringLiteral("--appeui needs 16 hex digits")};

    TKeysToolCore core;
    QString lastError;
    LogIn(core, lastError);
    QString reply;
    const std::optional<QByteArray> block = core.ClaimKeys(args.first(), flags, appEui, &reply);
    if (!block)
        RaiseError(lastError);
    io.PrintLine(reply);
    io.PrintLine(QStringLiteral("block ") + QString::fromLatin1(block->toHex().toUpper()));
    return kExitOk;
}

} // namespace

int CmdKeysvr(const QStringList& argsIn, const TCliIo& io)
{
    QStringList args = argsIn;
    if (args.isEmpty())
        throw TUsageError{QStringLiteral("info or keys expected")};
    const QString what = args.takeFirst();
    if (what == QLatin1String("info")) {
        if (!args.isEmpty())
            throw TUsageError{QStringLiteral("info takes no arguments")};
        return Info(io);
    }
    if (what == QLatin1String("keys"))
        return Keys(args, io);
    throw TUsageError{QStringLiteral("unknown keysvr command \"%1\"").arg(what)};
}
