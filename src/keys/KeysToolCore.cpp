#include "keys/KeysToolCore.h"

#include "bus/uKVMessages.h"
#include "framework/Ansi.h"
#include "framework/AppIni.h"
#include "framework/Credentials.h"
#include "framework/HexBytes.h"
#include "framework/KvError.h"
#include "framework/MachineIdentity.h"
#include "framework/MachineInfo.h"
#include "framework/NumberText.h"
#include "framework/ProgramPath.h"
#include "keys/CurlHttpClient.h"
#include "keys/KeySvrChannel.h"
#include "keys/KeySvrCommands.h"
#include "keys/KeysSettings.h"
#include "keys/SvrCommand.h"

#include <QFileInfo>

namespace {

const QString kWindowSection = QStringLiteral("frmKeysTool");
constexpr int32_t kListCompanies = 3;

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
    return ok ? v : 0xFFFFFFFFu;
}

} // namespace

TKeysToolCore::TKeysToolCore(QObject* parent)
    : QObject(parent),
      defEMail(QStringLiteral("productie@kvsensors.example")), defRemarks{QStringLiteral("Nieuwe devices"),
                                                                          QStringLiteral("Voorraad Norv")},
      m_http(std::make_shared<TCurlHttpClient>()),
      m_log([](int32_t code, const QString& text, uint32_t colour) {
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
    appEuiText = m_appEui.Entries().first();
    emit appEuiListChanged();

    TCredentials credentials;
    try {
        m_password = LoadAccountPassword(credentials);
    } catch (const KvError& e) {
        // The credentials file refused the move; the password stays where it was until it can.
        Log(-1, e.message(), KeysColours::Red);
        m_password = credentials.Read(Secrets::KeysToolPwd);
    }
    KeyserverURL1 = KeysSettings::KeyserverUrl1();
    KeyserverURL2 = KeysSettings::KeyserverUrl2();
}

void TKeysToolCore::Initialize(bool listen)
{
    if (listen) {
        m_listener = std::make_unique<TDeviceKeyGenListener>(m_log);
        try {
            m_listener->Start(KeysSettings::ListenAddress(),
                              static_cast<quint16>(KeysSettings::ListenPort()));
        } catch (const KvError& e) {
            Log(-1, e.message(), KeysColours::Red);
        }
    }
    selectedCompany =
        AppIni().ReadString(kWindowSection, QStringLiteral("SelCompany"), QStringLiteral("Norv"));
    m_companies = QStringList{selectedCompany};
    emit companiesChanged();

    productionDataOK = false;
    for (TClaim c : {TClaim::LoRaABPPool, TClaim::LoRaABPAuto, TClaim::LoRaOTAA, TClaim::Sigfox})
        m_claims.SetChecked(c, false);
    emit countersChanged();
}

void TKeysToolCore::SetPassword(const QString& password)
{
    m_password = password;
    TCredentials credentials;
    SaveAccountPassword(credentials, password);
}

bool TKeysToolCore::ServerRequest(QString& text)
{
    try {
        const QString query = KeySvrEncryptCommand(text, LoadKeySvrSecrets(TCredentials()));
        const THttpReply reply =
            m_http->Get(KeySvrUrl(KeyserverURL1, query), KeysSettings::KeySvrTimeoutMs());
        text = KeySvrDecryptReply(QString::fromUtf8(reply.body), LoadKeySvrSecrets(TCredentials()));
        emit statusChanged(QStringLiteral("OK"), KeysColours::Green);
        return true;
    } catch (const KvError& e) {
        emit statusChanged(e.message(), KeysColours::Red);
        Log(-1, e.message(), KeysColours::Red);
        return false;
    }
}

bool TKeysToolCore::Login()
{
    TLoginFields f;
    f.company = company;
    f.user = user;
    f.password = m_password;
    const QFileInfo program(ProgramPath());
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
    if (a.size() == 8 && IsHex(a))
        token = a.toUInt(nullptr, 16);
    return token != 0;
}

void TKeysToolCore::CheckLogin()
{
    token = 0;
    FKeyServerConnected = false;
    const bool connected = Login();
    if (connected)
        UpdateToolInfo();
    FKeyServerConnected = connected;
}

void TKeysToolCore::UpdateToolInfo()
{
    m_counters = TKeyCounters{};
    QString text = GetToolInfoCommand(token);
    if (ServerRequest(text)) {
        // A missing or non-numeric counter raises for the caller, as the window does not handle it.
        const auto read = [&text](const char* key) {
            return StrToIntX(KeySvrField(QLatin1String(key), text));
        };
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
    m_claims.Enable(m_counters);
    emit countersChanged();
}

void TKeysToolCore::AppEUIExit(const QString& text)
{
    appEuiText = text;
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
    m_companies.clear();
    const std::optional<TSvrCommReply> reply =
        SvrCommand(kListCompanies, QString(), QByteArray(), m_log, env);
    if (reply && reply->code == 0 && !reply->data.isEmpty()) {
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
    selectedCompany = shown;
    AppIni().WriteString(kWindowSection, QStringLiteral("SelCompany"), shown);
}

bool TKeysToolCore::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    if (!FKeyServerConnected)
        return false;
    if (!productionDataOK) {
        Log(-1, QStringLiteral("Production data not checked"), KeysColours::Red);
        return false;
    }
    const QString* fault = nullptr;
    static const QString wrongLength = QStringLiteral("Invalid AppEUI: wrong length");
    static const QString notHex = QStringLiteral("Invalid AppEUI: not a hex number");
    if (appEuiText.size() != 16)
        fault = &wrongLength;
    else if (!IsHex(appEuiText))
        fault = &notHex;
    if (fault) {
        Log(-1, *fault, KeysColours::Red);
        productionDataOK = false;
        emit productionDataCleared();
        return false;
    }
    const std::optional<QByteArray> block = ClaimKeys(HWID, m_claims.Flags(), appEuiText);
    if (!block)
        return false;
    Buf = *block;
    return true;
}

std::optional<QByteArray> TKeysToolCore::ClaimKeys(const QString& hwid, const QString& flags,
                                                   const QString& appEui, QString* maskedReply)
{
    TGetKeysFields f;
    f.token = token;
    f.hwid = hwid;
    f.flags = flags;
    f.appEui = appEui;
    f.email = defEMail;
    f.remarks = defRemarks;
    f.company = selectedCompany;
    QString text = GetKeysCommand(f);
    if (!ServerRequest(text))
        return std::nullopt;
    const QString shown = KeySvrMaskField(text, QStringLiteral("e="));
    Log(0, shown, KeysColours::Green);
    if (maskedReply)
        *maskedReply = shown;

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
    return BuildKeyBlock(keyData, LoadDeviceKeysKey(TCredentials()), m_random);
}

bool TKeysToolCore::active() const
{
    return m_listener && m_listener->Active();
}

void TKeysToolCore::setActive(bool on)
{
    if (!on) {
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
    return m_listener ? m_listener->Port() : 0;
}

QByteArray TKeysToolCore::KeysAES() const
{
    return m_listener ? m_listener->KeysAES() : QByteArray();
}
