// kv2907 keysvr: checks a station's access to the key server without the keys tool window, logging
// in exactly as the keys tool does at start-up.
#include "app/ProvisionerAccount.h"
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/HexArg.h"
#include "framework/KvError.h"
#include "framework/ShownText.h"
#include "keys/KeysToolCore.h"

namespace {

// The keys tool's core, logged in with the window's saved account and the credentials file.
// Raises KvError with the failure's message.
void LogIn(TKeysToolCore& core, QString& lastError)
{
    core.SetLog([&lastError](int32_t code, const QString& text, uint32_t) {
        if (code < 0)
            lastError = text;
    });
    LogInWithSavedAccount(core);
    if (!lastError.isEmpty())
        RaiseError(
            ShownText(lastError)); // the core has cut it; this only keeps control characters off the terminal
    if (!core.Connected())
        RaiseError(QStringLiteral("Login refused for %1/%2").arg(core.Company(), core.User()));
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

int Keys(const TCliArgs& a, const TCliIo& io)
{
    const QString hwid = a.At(1);
    if (hwid.isEmpty())
        throw TUsageError{QStringLiteral("HWID is missing")};
    if (HasControlChars(hwid))
        throw TUsageError{
            QStringLiteral("HWID holds a control character: \"%1\"").arg(ShownText(hwid, kMaxShownMessage))};
    const QString flags = FlagsArgument(a.Value("--flags", QStringLiteral("00010")));
    const QString appEui = AppEuiArgument(a.Value("--appeui", QStringLiteral("0000000000000000")));

    TKeysToolCore core;
    QString lastError;
    LogIn(core, lastError);
    QString reply;
    const std::optional<QByteArray> block = core.ClaimKeys(hwid, flags, appEui, &reply);
    if (!block)
        RaiseError(
            ShownText(lastError)); // the core has cut it; this only keeps control characters off the terminal
    // The reply's fields as the server sent them, each with its control characters escaped.
    QStringList fields = reply.split(QLatin1Char('\t'));
    for (QString& field : fields)
        field = ShownText(field);
    io.PrintLine(fields.join(QLatin1Char('\t')));
    io.PrintLine(QStringLiteral("block ") + QString::fromLatin1(block->toHex().toUpper()));
    return kExitOk;
}

} // namespace

int CmdKeysvr(const QStringList& args, const TCliIo& io)
{
    const TCliArgs a(args, {{"--flags", "FFFFF"}, {"--appeui", "HEX16"}}, {"info|keys", "HWID"}, 1);
    const QString what = a.At(0);
    if (what == QLatin1String("info")) {
        if (a.Count() > 1 || a.Has("--flags") || a.Has("--appeui"))
            throw TUsageError{QStringLiteral("info takes no arguments")};
        return Info(io);
    }
    if (what == QLatin1String("keys"))
        return Keys(a, io);
    throw TUsageError{QStringLiteral("unknown mode \"%1\"").arg(what)};
}
