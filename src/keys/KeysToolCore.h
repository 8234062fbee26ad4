#pragma once

#include "framework/HttpClient.h"
#include "keys/AppEUIHistory.h"
#include "keys/ClaimBoxes.h"
#include "keys/DeviceKeyGenListener.h"
#include "keys/KeyBlock.h"
#include "keys/KeyCounters.h"
#include "keys/KeysCredentials.h"
#include "keys/KeysLog.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

// Everything of the keys tool below its window: the account, the login and counters of the KeySvr
// channel, the claim boxes, the AppEUI history, the company list (SvrComm command 3), the key
// block for a device and the key-generator listener. The window binds its controls to the
// properties here and calls the handlers; the signals tell it what to show again. All methods
// run on the window thread and block it while the server answers (within the time-out settings).
class TKeysToolCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString company READ Company NOTIFY accountChanged)
    Q_PROPERTY(QString user READ User NOTIFY accountChanged)
    Q_PROPERTY(QString defEMail READ DefEMail NOTIFY accountChanged)
    Q_PROPERTY(QStringList defRemarks READ DefRemarks NOTIFY accountChanged)
    Q_PROPERTY(bool connected READ Connected NOTIFY connectedChanged)
    Q_PROPERTY(bool productionDataOK READ ProductionDataOK WRITE SetProductionDataOK NOTIFY productionDataOKChanged)
    Q_PROPERTY(QString appEuiText READ AppEuiText NOTIFY appEuiTextChanged)
    Q_PROPERTY(QString selectedCompany READ SelectedCompany WRITE SetSelectedCompany NOTIFY selectedCompanyChanged)

public:
    explicit TKeysToolCore(QObject* parent = nullptr);
    ~TKeysToolCore() override;

    // Replaceable parts, for tests and the companion: the HTTP client, where log lines go (the
    // message bus by default), the key block's random source.
    void SetHttpClient(std::shared_ptr<THttpClient> http);
    void SetLog(TKeysLog log);
    void SetRandomFill(TRandomFill random);

    // Window creation: the AppEUI history, the password, the server URLs (written back).
    void Create();
    // Window initialisation: the listener (when listen is true), the company list from
    // SelCompany, the claim boxes cleared but for Norv.
    void Initialize(bool listen = true);

    // Account (edPassword's exit stores the password).
    QString Company() const { return m_company; }
    QString User() const { return m_user; }
    void SetAccount(const QString& company, const QString& user);
    QString DefEMail() const { return m_defEMail; }
    const QStringList& DefRemarks() const { return m_defRemarks; }
    void SetDefaults(const QString& defEMail, const QStringList& defRemarks);
    QString Password() const { return m_password; }
    void SetPassword(const QString& password); // edPasswordExit

    // btnUpdateClick and CheckLogin: logs in and reads the counters.
    void CheckLogin();
    void UpdateToolInfo();
    uint32_t Token() const { return token; }
    bool Connected() const { return FKeyServerConnected; }
    const TKeyCounters& Counters() const { return m_counters; }

    TClaimBoxes& Claims() { return m_claims; }
    // The operator confirmed the production data (cleared again by a faulty AppEUI).
    bool ProductionDataOK() const { return m_productionDataOK; }
    void SetProductionDataOK(bool ok);

    // The AppEUI box: its text and its list.
    QString AppEuiText() const { return m_appEuiText; }
    void SetAppEuiText(const QString& text); // typing; AppEUIExit commits it to the list
    const QStringList& AppEUIList() const { return m_appEui.Entries(); }
    void AppEUIExit(const QString& text); // cbbAppEUIExit

    // The company box.
    const QStringList& Companies() const { return m_companies; }
    QString SelectedCompany() const { return m_selectedCompany; }
    void SetSelectedCompany(const QString& company);
    void CompanyDropDown();                    // cbbCompanyDropDown
    void CompanyCloseUp(const QString& shown); // cbbCompanyCloseUp

    // The record parser's request for a device: true and the key block in Buf, or false.
    // Missing or non-numeric fields of the reply raise KvError for the caller.
    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf);

    // The claim itself, without the window's checks: sends GetKeys, logs the reply (key data
    // masked), updates the counters and returns the key block; maskedReply gets the logged text.
    std::optional<QByteArray> ClaimKeys(const QString& hwid, const QString& flags, const QString& appEui,
                                        QString* maskedReply = nullptr);

    // One KeySvr command: true and the reply plaintext in text, or false (status and log show why).
    bool ServerRequest(QString& text);

    QString KeyserverURL1() const { return m_keyserverURL1; }
    QString KeyserverURL2() const { return m_keyserverURL2; }
    void SetKeyserverURLs(const QString& url1, const QString& url2);

    // The key-generator listener.
    bool active() const;
    void setActive(bool on);
    quint16 ListenerPort() const;
    QByteArray KeysAES() const;

    void Log(int32_t code, const QString& text, uint32_t colour);

signals:
    void statusChanged(const QString& text, uint32_t colour); // pnStat
    void countersChanged();                                   // ShowCounters: counters and claim boxes
    void connectedChanged();
    void accountChanged();
    void productionDataOKChanged();
    void appEuiTextChanged();
    void selectedCompanyChanged();
    void keyserverURLsChanged();
    void companiesChanged();
    void appEuiListChanged();

private:
    void ShowCounters();
    bool Login();
    void SetConnected(bool connected);

    std::shared_ptr<THttpClient> m_http;
    TKeysLog m_log;
    TRandomFill m_random;
    std::unique_ptr<TDeviceKeyGenListener> m_listener;

    QString m_company, m_user;
    QString m_defEMail = QStringLiteral("productie@kvsensors.example");
    QStringList m_defRemarks{QStringLiteral("Nieuwe devices"), QStringLiteral("Voorraad Norv")};
    bool m_productionDataOK = false;
    QString m_appEuiText;
    QString m_selectedCompany;
    QString m_keyserverURL1, m_keyserverURL2;
    QString m_password;
    uint32_t token = 0;
    bool FKeyServerConnected = false;
    TKeyCounters m_counters;
    TClaimBoxes m_claims;
    TAppEUIHistory m_appEui;
    QStringList m_companies;
};
