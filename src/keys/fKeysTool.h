#pragma once

#include "framework/gui/KVForm.h"

#include <QAbstractButton>
#include <QPointer>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class TCompanyComboBox;
class TKeysToolCore;
enum class TClaim;

// The keys tool window, "Norv Keyserver settings": the key-server account, the counters of the
// account with the claim boxes, and the defaults that go with each device's keys. A fixed-size
// dialog centred on the main window; it binds its controls to the keys-tool core, which does the
// work. Requests to the key server run on a worker while this thread waits without freezing the
// windows (framework/WindowWait.h), so callers still see them as blocking calls.
//
// The terminal window hands it its "Keys Tool" button (down shows the window, up hides it, closing
// the window pops it up) and asks it to log in at start-up; its record parser asks the core (through
// the device session) for the key block of a device.
class TfrmKeysTool : public TKVForm
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive)

public:
    // FormCreate: the controls, the AppEUI history, the password, the server URLs.
    explicit TfrmKeysTool(TKeysToolCore& core, QWidget* parent = nullptr);
    // FormDestroy: the listener closes; the settings are saved.
    ~TfrmKeysTool() override;

    // The base window's restore, the account into the core, the listener ([KeysTool] ListenAddress
    // and ListenPort), the company list from SelCompany, the claim boxes cleared but for Norv.
    void Initialize() override;

    void SetEnablebutton(QAbstractButton* button);
    QAbstractButton* Enablebutton() const { return m_enablebutton; }
    // The same as a click on "Update"; loginChecked follows, whatever the outcome.
    void CheckLogin();
    // True and the key block of the device in Buf, or false (see TKeysToolCore::GetNorvKeys_).
    bool GetNorvKeys_(const QString& HWID, QByteArray& Buf);

    // The key-generator listener.
    bool active() const;
    void setActive(bool on);

public slots:
    void btnUpdateClick();
    void edPasswordExit();
    void cbbAppEUIExit();
    void cbbCompanyDropDown();
    void cbbCompanyCloseUp();

signals:
    // CheckLogin has ended (logged in or not: the status panel says which).
    void loginChecked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void BindCore();
    void ClaimClick(TClaim claim, bool checked);
    void ShowCounters();
    void ShowClaims();
    void ShowAppEUIList();
    void ShowCompanies();
    void ShowStatus(const QString& text, uint32_t colour);
    void TakeAccount();
    QCheckBox* ClaimBox(TClaim claim) const;

    TKeysToolCore& m_core;
    QPointer<QAbstractButton> m_enablebutton;

    QLineEdit* edCompany = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btnUpdate = nullptr;
    QLabel* pnStat = nullptr;
    QLabel* pnNorvInUse = nullptr;
    QLabel* pnNorvRemaining = nullptr;
    QLabel* pnLoRaOTAAInUse = nullptr;
    QLabel* pnLoraOTAARemaining = nullptr;
    QLabel* pnSigfoxInUse = nullptr;
    QLabel* pnSigfoxRemaining = nullptr;
    QLabel* pnLoRaABPInUse = nullptr;
    QLabel* pnLoRaABPRemaining = nullptr;
    QCheckBox* cbClaimNorv = nullptr;
    QCheckBox* cbClaimLoRaOTAA = nullptr;
    QCheckBox* cbClaimSigfox = nullptr;
    QCheckBox* cbClaimLoRaABPPool = nullptr;
    QCheckBox* cbClaimLoRaABPAuto = nullptr;
    QComboBox* cbbAppEUI = nullptr;
    TCompanyComboBox* cbbCompany = nullptr;
    QLineEdit* edDefEMail = nullptr;
    QPlainTextEdit* edDefRemarks = nullptr;
    QCheckBox* cbProductiondataOK = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* m_statusPanel2 = nullptr;
};
