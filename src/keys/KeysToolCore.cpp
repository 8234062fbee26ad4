/*
 * Runs the keys tool's work below its window. Create and Initialize load the AppEUI history,
 * password, server URLs, listener and selected company. CheckLogin logs in to the KeySvr channel
 * and reads the counters, and ClaimKeys sends GetKeys and builds a device's key block. Every
 * KeySvr exchange goes through ServerRequest, which encrypts the command, fetches it from URL1 and
 * decrypts the reply in place. The token stored by Login is carried by GetToolInfo and GetKeys,
 * and GetNorvKeys_ refuses to claim until CheckLogin has succeeded. The company list comes from
 * the SvrComm channel instead.
 */
#include "keys/KeysToolCore.h"

#include "bus/uKVMessages.h"
#include "framework/Ansi.h"
#include "framework/AppIni.h"
#include "framework/Credentials.h"
#include "framework/CurlHttpClient.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/MachineIdentity.h"
#include "framework/MachineInfo.h"
#include "framework/NumberText.h"
#include "framework/ProgramPath.h"
#include "framework/ShownText.h"
#include "keys/KeySvrChannel.h"
#include "keys/KeySvrCommands.h"
#include "keys/KeysSettings.h"
#include "keys/SvrCommand.h"

#include <QFileInfo>

namespace {

const QString kWindowSection = QStringLiteral("frmKeysTool");
// The SvrComm command number whose reply is the company list, one name per line.
constexpr int32_t kListCompanies = 3;

// An empty text passes; both callers check the length first.
bool IsHex(const QString& text)
{
    for (QChar c : text) {
        if (!c.isDigit() && !(c.toUpper() >= QChar('A') && c.toUpper() <= QChar('F')))
            return false;
    }
    return true;
}

uint32_t VolumeSerialValue()
{
    bool ok = false;
    const uint32_t v = VolumeSerial().toUInt(&ok, 16);
    // A serial that is not hex gives 0xFFFFFFFF rather than 0.
    return ok ? v : 0xFFFFFFFFu;
}

} // namespace

TKeysToolCore::TKeysToolCore(QObject* parent)
    : QObject(parent), m_http(std::make_shared<TCurlHttpClient>()),
      m_log([](int32_t code, const QString& text, uint32_t colour) {
          // By default each log line is posted to the windows module on the message bus.
          PostMsg(kModWindows, code, text, colour);
      }),
      m_random(CryptoRandomFill)
{
}

TKeysToolCore::~TKeysToolCore() = default;

void TKeysToolCore::SetHttpClient(std::shared_ptr<THttpClient> http)
{
    m_http = std::move(http);
}

void TKeysToolCore::SetLog(TKeysLog log)
{
    m_log = std::move(log);
}

void TKeysToolCore::SetRandomFill(TRandomFill random)
{
    m_random = std::move(random);
}

void TKeysToolCore::Log(int32_t code, const QString& text, uint32_t colour)
{
    m_log(code, text, colour);
}

void TKeysToolCore::Create()
{
    m_appEui.Load(DataDir() + QStringLiteral("AppEUI.txt"));
    // first() needs a non-empty list, so the loaded history must hold at least one entry.
    SetAppEuiText(m_appEui.Entries().first());
    emit appEuiListChanged();

    // Each method that needs secrets builds its own TCredentials; none is kept as a member.
    TCredentials credentials;
    // A file open to others is ignored and the defaults apply; the operator hears of it.
    const QString notice = credentials.Notice();
    if (!notice.isEmpty())
        Log(0, notice, clRed);
    try {
        m_password = LoadAccountPassword(credentials);
    } catch (const KvError& e) {
        // The credentials file refused the move; the password stays where it was until it can.
        Log(-1, e.message(), clRed);
        // Only the credentials value is read here, so a password still left in the settings file
        // goes unused this time.
        m_password = credentials.Read(Secrets::KeysToolPwd);
    }
    SetKeyserverURLs(KeysSettings::KeyserverUrl1(), KeysSettings::KeyserverUrl2());
}

void TKeysToolCore::Initialize(bool listen)
{
    if (listen) {
        // The listener gets the same log sink, so its connection threads log through it too.
        m_listener = std::make_unique<TDeviceKeyGenListener>(m_log);
        try {
            m_listener->Start(KeysSettings::ListenAddress(),
                              static_cast<quint16>(KeysSettings::ListenPort()));
        } catch (const KvError& e) {
            // A failed start is only logged, and the tool carries on.
            Log(-1, e.message(), clRed);
        }
    }
    SetSelectedCompany(
        AppIni().ReadString(kWindowSection, QStringLiteral("SelCompany"), QStringLiteral("Norv")));
    // Until CompanyDropDown fetches the full list, the list holds only the saved company.
    m_companies = QStringList{m_selectedCompany};
    emit companiesChanged();

    SetProductionDataOK(false);
    for (TClaim c : {TClaim::LoRaABPPool, TClaim::LoRaABPAuto, TClaim::LoRaOTAA, TClaim::Sigfox})
        m_claims.SetChecked(c, false);
    emit countersChanged();
}

void TKeysToolCore::SetPassword(const QString& password)
{
    m_password = password;
    TCredentials credentials;
    // Saved at once, so the password persists even if no login is tried.
    SaveAccountPassword(credentials, password);
}

bool TKeysToolCore::ServerRequest(QString& text)
{
    try {
        // The secrets are loaded once to encrypt and again to decrypt. A stored value of the wrong
        // form raises KvError and ends in the catch just like a network failure.
        const QString query = KeySvrEncryptCommand(text, LoadKeySvrSecrets(TCredentials()));
        const THttpReply reply =
            m_http->Get(KeySvrUrl(m_keyserverURL1, query), KeysSettings::KeySvrTimeoutMs());
        // text is overwritten only on success; on failure the caller still holds its command text.
        text = KeySvrDecryptReply(QString::fromUtf8(reply.body), LoadKeySvrSecrets(TCredentials()));
        emit statusChanged(QStringLiteral("OK"), clGreen);
        return true;
    } catch (const KvError& e) {
        emit statusChanged(e.message(), clRed);
        Log(-1, e.message(), clRed);
        return false;
    }
}

bool TKeysToolCore::Login()
{
    TLoginFields f;
    f.company = m_company;
    f.user = m_user;
    f.password = m_password;
    const QFileInfo program(ProgramPath());
    // absolutePath has no trailing separator, and TLoginFields wants one.
    f.programFolder = program.absolutePath() + QChar('/');
    f.programName = program.fileName();
    f.exeVersion = ExeVersion();
    f.computerName = ComputerName();
    f.loginName = LoginName();
    f.volumeSerial = VolumeSerial();
    f.desktop = DesktopSize();
    QString text = LoginCommand(f);
    if (!ServerRequest(text))
        return false;
    const QString a = KeySvrField(QStringLiteral("a="), text);
    // A token is taken only when a= is exactly eight hex digits, for example a=00001A2F gives
    // 0x1A2F. Otherwise token keeps the 0 that CheckLogin set and the login counts as failed.
    if (a.size() == 8 && IsHex(a))
        token = a.toUInt(nullptr, 16);
    return token != 0;
}

void TKeysToolCore::CheckLogin()
{
    // Token and connected state are cleared first, so a failed login leaves no stale token behind.
    token = 0;
    SetConnected(false);
    const bool connected = Login();
    if (connected)
        UpdateToolInfo();
    // SetConnected emits only on a change, so an unchanged result sends no signal.
    SetConnected(connected);
}

void TKeysToolCore::SetConnected(bool connected)
{
    if (connected == FKeyServerConnected)
        return;
    FKeyServerConnected = connected;
    emit connectedChanged();
}

void TKeysToolCore::SetAccount(const QString& company, const QString& user)
{
    if (company == m_company && user == m_user)
        return;
    m_company = company;
    m_user = user;
    emit accountChanged();
}

void TKeysToolCore::SetDefaults(const QString& defEMail, const QStringList& defRemarks)
{
    if (defEMail == m_defEMail && defRemarks == m_defRemarks)
        return;
    m_defEMail = defEMail;
    m_defRemarks = defRemarks;
    emit accountChanged();
}

void TKeysToolCore::SetProductionDataOK(bool ok)
{
    if (ok == m_productionDataOK)
        return;
    m_productionDataOK = ok;
    emit productionDataOKChanged();
}

void TKeysToolCore::SetAppEuiText(const QString& text)
{
    if (text == m_appEuiText)
        return;
    m_appEuiText = text;
    emit appEuiTextChanged();
}

void TKeysToolCore::SetSelectedCompany(const QString& company)
{
    if (company == m_selectedCompany)
        return;
    m_selectedCompany = company;
    emit selectedCompanyChanged();
}

void TKeysToolCore::SetKeyserverURLs(const QString& url1, const QString& url2)
{
    if (url1 == m_keyserverURL1 && url2 == m_keyserverURL2)
        return;
    m_keyserverURL1 = url1;
    m_keyserverURL2 = url2;
    emit keyserverURLsChanged();
}

void TKeysToolCore::UpdateToolInfo()
{
    // Cleared first, so a failed request shows zero counters.
    m_counters = TKeyCounters{};
    QString text = GetToolInfoCommand(token);
    if (ServerRequest(text)) {
        // A missing or non-numeric counter raises for the caller, as the window does not handle it.
        const auto read = [&text](const char* key) {
            return StrToIntX(KeySvrField(QLatin1String(key), text));
        };
        // k is filled in full before it is assigned, so a raise partway through leaves m_counters
        // at the zeros set above.
        TKeyCounters k;
        k.SFXAlowed = read("b=");
        k.SFXInUse = read("c=");
        k.LoRaOTAAAlowed = read("d=");
        k.LoRaOTAAInUse = read("e=");
        k.LoRaABPAlowed = read("f=");
        k.LoRaABPInUse = read("g=");
        k.NorvAlowed = read("h=");
        k.NorvInUse = read("i=");
        m_counters = k;
    }
    ShowCounters();
}

void TKeysToolCore::ShowCounters()
{
    // The claim boxes are enabled from the counters, so the counters must be up to date before
    // this runs.
    m_claims.Enable(m_counters);
    emit countersChanged();
}

void TKeysToolCore::AppEUIExit(const QString& text)
{
    SetAppEuiText(text);
    // Commit records the text in the history, and the list signal then refreshes the box.
    m_appEui.Commit(text);
    emit appEuiListChanged();
}

void TKeysToolCore::CompanyDropDown()
{
    TSvrCommEnv env;
    env.http = m_http.get();
    env.password = LoadSvrCommPassword(TCredentials());
    env.machineInfo = [] { return MachineInfo(); };
    env.volumeSerial = [] { return VolumeSerialValue(); };
    // Cleared before the request, so a failed reply or one with a non-zero code leaves the list
    // empty.
    m_companies.clear();
    const std::optional<TSvrCommReply> reply =
        SvrCommand(kListCompanies, QString(), QByteArray(), m_log, env);
    if (reply && reply->code == 0 && !reply->data.isEmpty()) {
        // The reply is ANSI text with one company per line. Both LF and CRLF endings work because
        // a trailing CR is chopped, and empty lines are skipped.
        const QString list = AnsiToString(reply->data);
        for (const QString& line : list.split(QChar('\n'), Qt::SkipEmptyParts)) {
            QString name = line;
            if (name.endsWith(QChar('\r')))
                name.chop(1);
            m_companies.append(name);
        }
    }
    emit companiesChanged();
}

void TKeysToolCore::CompanyCloseUp(const QString& shown)
{
    SetSelectedCompany(shown);
    // Stored so that Initialize selects this company next time.
    AppIni().WriteString(kWindowSection, QStringLiteral("SelCompany"), shown);
}

bool TKeysToolCore::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    // No log line when not connected; the caller just gets false.
    if (!FKeyServerConnected)
        return false;
    if (!m_productionDataOK) {
        Log(-1, QStringLiteral("Production data not checked"), clRed);
        return false;
    }
    // fault points at one of the two static messages, so a single log call and reset follow.
    const QString* fault = nullptr;
    static const QString wrongLength = QStringLiteral("Invalid AppEUI: wrong length");
    static const QString notHex = QStringLiteral("Invalid AppEUI: not a hex number");
    if (m_appEuiText.size() != 16)
        fault = &wrongLength;
    else if (!IsHex(m_appEuiText))
        fault = &notHex;
    if (fault) {
        Log(-1, *fault, clRed);
        // A faulty AppEUI clears the confirmation, so the operator has to confirm the production
        // data again.
        SetProductionDataOK(false);
        return false;
    }
    // The flags come from the claim boxes as five "0"/"1" characters.
    const std::optional<QByteArray> block = ClaimKeys(HWID, m_claims.Flags(), m_appEuiText);
    if (!block)
        return false;
    Buf = *block;
    return true;
}

std::optional<QByteArray> TKeysToolCore::ClaimKeys(const QString& hwid, const QString& flags,
                                                   const QString& appEui, QString* maskedReply)
{
    // The id goes into the request as it is: a TAB or line break in it would add fields of its
    // own (claim flags the operator did not choose).
    if (HasControlChars(hwid)) {
        Log(-1, QStringLiteral("Invalid HWID: ") + ShownText(hwid, kMaxShownMessage), clRed);
        return std::nullopt;
    }
    TGetKeysFields f;
    f.token = token;
    f.hwid = hwid;
    f.flags = flags;
    f.appEui = appEui;
    f.email = m_defEMail;
    f.remarks = m_defRemarks;
    f.company = m_selectedCompany;
    QString text = GetKeysCommand(f);
    if (!ServerRequest(text))
        return std::nullopt;
    // Only the logged copy has e= masked; the unmasked text is still parsed below.
    const QString shown = KeySvrMaskField(text, QStringLiteral("e="));
    Log(0, shown, clGreen);
    if (maskedReply)
        *maskedReply = shown;

    // The GetKeys reply holds only in-use counters, in a letter order different from
    // GetToolInfo's; the allowed counts keep their last values.
    m_counters.SFXInUse = StrToIntX(KeySvrField(QStringLiteral("a="), text));
    m_counters.LoRaABPInUse = StrToIntX(KeySvrField(QStringLiteral("b="), text));
    m_counters.LoRaOTAAInUse = StrToIntX(KeySvrField(QStringLiteral("c="), text));
    m_counters.NorvInUse = StrToIntX(KeySvrField(QStringLiteral("d="), text));
    ShowCounters();

    QString hex = KeySvrField(QStringLiteral("e="), text);
    if (hex.size() % 2 != 0)
        hex.chop(1); // an odd last digit is ignored
    QByteArray keyData;
    HexToBytes(hex, keyData);
    // The block uses the device-keys key from the credentials and m_random, which is the crypto
    // source unless SetRandomFill replaced it.
    return BuildKeyBlock(keyData, LoadDeviceKeysKey(TCredentials()), m_random);
}

bool TKeysToolCore::active() const
{
    // False when there is no listener, so no listener is created just to ask.
    return m_listener && m_listener->Active();
}

void TKeysToolCore::setActive(bool on)
{
    if (!on) {
        // Stopping keeps the listener object, so a later setActive(true) restarts the same one.
        if (m_listener)
            m_listener->Stop();
        return;
    }
    if (!m_listener)
        m_listener = std::make_unique<TDeviceKeyGenListener>(m_log);
    if (!m_listener->Active())
        m_listener->Start(KeysSettings::ListenAddress(), static_cast<quint16>(KeysSettings::ListenPort()));
}

quint16 TKeysToolCore::ListenerPort() const
{
    // 0 when no listener exists.
    return m_listener ? m_listener->Port() : 0;
}

QByteArray TKeysToolCore::KeysAES() const
{
    return m_listener ? m_listener->KeysAES() : QByteArray();
}
