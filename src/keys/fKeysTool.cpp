/*
 * Builds the keys tool window by hand at fixed pixel coordinates and keeps its controls and
 * TKeysToolCore in step in both directions. The constructor builds the controls, gives the core a
 * waiting HTTP client, wires the signals, creates the core and fills the password, AppEUI list and
 * counters. The account and default edits push their values into the core through TakeAccount on
 * each change. The core's signals redraw the status, counters, claim boxes, AppEUI list, company
 * list and status bar. The list and claim redraws block the control's signals while filling it, so
 * that filling a control does not send its value back to the core.
 */
#include "keys/fKeysTool.h"

#include "framework/Colors.h"
#include "framework/WaitingHttpClient.h"
#include "framework/gui/AccessibleNames.h"
#include "framework/gui/FormColors.h"
#include "keys/CompanyComboBox.h"
#include "keys/KeysToolCore.h"
#include "keys/PasswordCharStyle.h"
#include "widgets/ShowButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {

// The window's fixed size, applied in the constructor after the controls are placed. The
// rectangles in BuildControls are laid out to fit inside it.
constexpr int kClientWidth = 343;
constexpr int kClientHeight = 382;

// Parents, positions and names a control in one step, and returns it with its own type so the
// caller can go on configuring it.
template <typename W>
W* Place(W* control, const char* name, QWidget* parent, const QRect& at)
{
    control->setParent(parent);
    control->setGeometry(at);
    return NameControl(control, QString::fromLatin1(name));
}

// Captions get no object name, unlike the controls placed through Place.
QLabel* Caption(const QString& text, QWidget* parent, const QRect& at)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

// A sunken panel that shows a number.
QLabel* CounterPanel(const char* name, QWidget* parent, const QRect& at)
{
    auto* panel = Place(new QLabel(QStringLiteral("0")), name, parent, at);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    return panel;
}

// The 32 x 32 logo: a key on a blue disc.
QPixmap Logo()
{
    // Filled transparent first, so only the disc and the key are opaque.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x4E, 0x9A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 30, 30);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(6, 10, 10, 10);
    p.drawLine(16, 15, 27, 15);
    p.drawLine(23, 15, 23, 20);
    return pixmap;
}

} // namespace

TfrmKeysTool::TfrmKeysTool(TKeysToolCore& core, QWidget* parent)
    : TKVForm(QStringLiteral("frmKeysTool"), parent), m_core(core)
{
    setWindowTitle(QStringLiteral("Norv Keyserver settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // BuildControls must run before BindCore, which uses every control pointer. BindCore runs
    // before m_core.Create, so the slots are connected when the core is created.
    BuildControls();
    setFixedSize(kClientWidth, kClientHeight);

    // Requests of this window wait for the server without freezing the windows; closing the
    // main window (the program) ends a request in progress (TKVForm sees to that).
    m_core.SetHttpClient(std::make_shared<TWaitingHttpClient>());
    BindCore();
    m_core.Create();
    // setText does not emit editingFinished, so filling the edit here does not write the password
    // back.
    edPassword->setText(m_core.Password());
    ShowAppEUIList();
    ShowCounters();
}

TfrmKeysTool::~TfrmKeysTool()
{
    // Turns the key-generator listener off when the window goes.
    m_core.setActive(false);
}

void TfrmKeysTool::BuildControls()
{
    // Every control is a child of this central widget, so its rectangle is relative to the widget
    // rather than to the window frame.
    auto* client = new QWidget(this);
    setCentralWidget(client);

    Caption(QStringLiteral("Company"), client, {8, 11, 70, 17});
    Caption(QStringLiteral("User"), client, {8, 37, 70, 17});
    Caption(QStringLiteral("Password"), client, {8, 63, 70, 17});
    edCompany = Place(new QLineEdit, "edCompany", client, {80, 8, 150, 22});
    edUser = Place(new QLineEdit, "edUser", client, {80, 34, 150, 22});
    edPassword = Place(new QLineEdit, "edPassword", client, {80, 60, 150, 22});
    edPassword->setEchoMode(QLineEdit::Password);
    // The style is parented to the password edit so it is deleted with it, because setStyle does
    // not take ownership.
    auto* xStyle = new TPasswordCharStyle(edPassword->style()->name());
    xStyle->setParent(edPassword);
    edPassword->setStyle(xStyle);
    btnUpdate = Place(new QPushButton(QStringLiteral("Update")), "btnUpdate", client, {238, 8, 60, 25});
    pnStat = Place(new QLabel, "pnStat", client, {238, 38, 97, 44});
    pnStat->setWordWrap(true);
    pnStat->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* logo = Place(new QLabel, "Image1", client, {303, 4, 32, 32});
    logo->setPixmap(Logo());

    Caption(QStringLiteral("In Use"), client, {160, 88, 55, 17})->setAlignment(Qt::AlignCenter);
    Caption(QStringLiteral("Remaining"), client, {220, 88, 60, 17})->setAlignment(Qt::AlignCenter);
    Caption(QStringLiteral("Claim"), client, {285, 88, 50, 17})->setAlignment(Qt::AlignCenter);
    // Rows are 22 pixels apart starting at y 108; for example, row 2 sits at y 152. The returned
    // rectangle carries only y and height, and the column helpers supply x and width.
    const auto row = [&](int i, const QString& text) {
        Caption(text, client, {8, 108 + 22 * i, 150, 20})->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return QRect(0, 108 + 22 * i, 0, 20);
    };
    const auto inUse = [](const QRect& r) { return QRect(160, r.y(), 55, r.height()); };
    const auto remaining = [](const QRect& r) { return QRect(220, r.y(), 60, r.height()); };
    const auto claim = [](const QRect& r) { return QRect(302, r.y(), 24, r.height()); };

    QRect r = row(0, QStringLiteral("Norv IDs and keys"));
    pnNorvInUse = CounterPanel("pnNorvInUse", client, inUse(r));
    pnNorvRemaining = CounterPanel("pnNorvRemaining", client, remaining(r));
    cbClaimNorv = Place(new QCheckBox, "cbClaimNorv", client, claim(r));
    // Norv is the only claim box checked when the window is built.
    cbClaimNorv->setChecked(true);
    r = row(1, QStringLiteral("LoRa OTAA IDs and keys"));
    pnLoRaOTAAInUse = CounterPanel("pnLoRaOTAAInUse", client, inUse(r));
    pnLoraOTAARemaining = CounterPanel("pnLoraOTAARemaining", client, remaining(r));
    cbClaimLoRaOTAA = Place(new QCheckBox, "cbClaimLoRaOTAA", client, claim(r));
    r = row(2, QStringLiteral("Sigfox IDs and keys"));
    pnSigfoxInUse = CounterPanel("pnSigfoxInUse", client, inUse(r));
    pnSigfoxRemaining = CounterPanel("pnSigfoxRemaining", client, remaining(r));
    cbClaimSigfox = Place(new QCheckBox, "cbClaimSigfox", client, claim(r));
    r = row(3, QStringLiteral("LoRa ABP keys (Pool)"));
    pnLoRaABPInUse = CounterPanel("pnLoRaABPInUse", client, inUse(r));
    pnLoRaABPRemaining = CounterPanel("pnLoRaABPRemaining", client, remaining(r));
    cbClaimLoRaABPPool = Place(new QCheckBox, "cbClaimLoRaABPPool", client, claim(r));
    r = row(4, QStringLiteral("LoRa ABP keys (Auto)"));
    // The Auto row has a claim box but no counters.
    cbClaimLoRaABPAuto = Place(new QCheckBox, "cbClaimLoRaABPAuto", client, claim(r));
    // The boxes have no caption of their own: a screen reader names them after their row.
    for (auto [box, text] : {std::pair{cbClaimNorv, "Claim Norv IDs and keys"},
                             std::pair{cbClaimLoRaOTAA, "Claim LoRa OTAA IDs and keys"},
                             std::pair{cbClaimSigfox, "Claim Sigfox IDs and keys"},
                             std::pair{cbClaimLoRaABPPool, "Claim LoRa ABP keys (Pool)"},
                             std::pair{cbClaimLoRaABPAuto, "Claim LoRa ABP keys (Auto)"}})
        box->setAccessibleName(QString::fromLatin1(text));

    Caption(QStringLiteral("Default APPEUI (OTAA)"), client, {8, 224, 140, 20});
    cbbAppEUI = Place(new QComboBox, "cbbAppEUI", client, {150, 222, 185, 22});
    cbbAppEUI->setEditable(true);
    cbbAppEUI->setInsertPolicy(QComboBox::NoInsert);
    Caption(QStringLiteral("Default Company"), client, {8, 248, 140, 20});
    cbbCompany = Place(new TCompanyComboBox, "cbbCompany", client, {150, 246, 185, 22});
    Caption(QStringLiteral("default E-Mail"), client, {8, 272, 140, 20});
    edDefEMail = Place(new QLineEdit, "edDefEMail", client, {150, 270, 185, 22});
    edDefEMail->setText(m_core.DefEMail());
    Caption(QStringLiteral("Default remarks"), client, {8, 296, 140, 20});
    edDefRemarks = Place(new QPlainTextEdit, "edDefRemarks", client, {150, 294, 185, 36});
    edDefRemarks->setPlainText(m_core.DefRemarks().join(QChar('\n')));
    cbProductiondataOK = Place(new QCheckBox(QStringLiteral("Production data OK")), "cbProductiondataOK",
                               client, {150, 334, 185, 20});
    // Accessible names are the object names without their two-letter prefix; for example,
    // edDefEMail gives DefEMail.
    for (QLineEdit* edit : {edCompany, edUser, edPassword, edDefEMail})
        edit->setAccessibleName(edit->objectName().mid(2));

    // The first panel is a fixed 50-pixel spacer. The second stretches and shows the first
    // keyserver URL whenever the core's URLs change.
    StatusBar1 = NameControl(new QStatusBar, QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    auto* panel1 = new QLabel;
    panel1->setFixedWidth(50);
    m_statusPanel2 = new QLabel;
    m_statusPanel2->setMinimumWidth(50);
    StatusBar1->addWidget(panel1);
    StatusBar1->addWidget(m_statusPanel2, 1);
    setStatusBar(StatusBar1);
}

void TfrmKeysTool::BindCore()
{
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmKeysTool::btnUpdateClick);
    connect(edPassword, &QLineEdit::editingFinished, this, &TfrmKeysTool::edPasswordExit);
    // Each change in these edits calls TakeAccount, so the core holds what the edits show without
    // waiting for a button.
    connect(edCompany, &QLineEdit::textChanged, this, &TfrmKeysTool::TakeAccount);
    connect(edUser, &QLineEdit::textChanged, this, &TfrmKeysTool::TakeAccount);
    connect(edDefEMail, &QLineEdit::textChanged, this, &TfrmKeysTool::TakeAccount);
    connect(edDefRemarks, &QPlainTextEdit::textChanged, this, &TfrmKeysTool::TakeAccount);
    // Each keystroke sends the AppEUI text to the core. The core's appEuiTextChanged then comes
    // back, and the comparison in its handler keeps that echo from resetting the edit and its
    // cursor.
    connect(cbbAppEUI, &QComboBox::editTextChanged, &m_core, &TKeysToolCore::SetAppEuiText);
    connect(cbbAppEUI->lineEdit(), &QLineEdit::editingFinished, this, &TfrmKeysTool::cbbAppEUIExit);
    connect(cbbCompany, &TCompanyComboBox::dropDown, this, &TfrmKeysTool::cbbCompanyDropDown);
    connect(cbbCompany, &TCompanyComboBox::closeUp, this, &TfrmKeysTool::cbbCompanyCloseUp);
    connect(cbProductiondataOK, &QCheckBox::toggled, &m_core, &TKeysToolCore::SetProductionDataOK);
    for (TClaim c :
         {TClaim::Sigfox, TClaim::LoRaABPPool, TClaim::LoRaOTAA, TClaim::Norv, TClaim::LoRaABPAuto})
        connect(ClaimBox(c), &QCheckBox::clicked, this, [this, c](bool checked) { ClaimClick(c, checked); });

    connect(&m_core, &TKeysToolCore::statusChanged, this, &TfrmKeysTool::ShowStatus);
    connect(&m_core, &TKeysToolCore::countersChanged, this, &TfrmKeysTool::ShowCounters);
    connect(&m_core, &TKeysToolCore::appEuiListChanged, this, &TfrmKeysTool::ShowAppEUIList);
    connect(&m_core, &TKeysToolCore::appEuiTextChanged, this, [this] {
        if (cbbAppEUI->currentText() != m_core.AppEuiText())
            cbbAppEUI->setEditText(m_core.AppEuiText());
    });
    connect(&m_core, &TKeysToolCore::companiesChanged, this, &TfrmKeysTool::ShowCompanies);
    connect(&m_core, &TKeysToolCore::productionDataOKChanged, this,
            [this] { cbProductiondataOK->setChecked(m_core.ProductionDataOK()); });
    connect(&m_core, &TKeysToolCore::keyserverURLsChanged, this,
            [this] { m_statusPanel2->setText(m_core.KeyserverURL1()); });
}

void TfrmKeysTool::Initialize()
{
    // The base restore runs first. The password edit is then overwritten and the restored company,
    // user and defaults are pushed, so the core initialises with the restored account.
    TKVForm::Initialize();
    // The password is the credentials file's, whatever an older settings file held for the edit.
    edPassword->setText(m_core.Password());
    TakeAccount();
    m_core.Initialize(true);
}

void TfrmKeysTool::TakeAccount()
{
    m_core.SetAccount(edCompany->text(), edUser->text());
    m_core.SetDefaults(edDefEMail->text(), edDefRemarks->toPlainText().split(QChar('\n')));
}

void TfrmKeysTool::showEvent(QShowEvent* event)
{
    // Centred on the main window (or the screen when this is the only window).
    const QWidget* main = MainForm();
    // Uses the main window's frame when a different, visible main window exists; otherwise the
    // screen's available area; otherwise an empty rectangle, which skips the move.
    const QRect over = main && main != this && main->isVisible() ? main->frameGeometry()
                       : screen()                                ? screen()->availableGeometry()
                                                                 : QRect();
    if (over.isValid())
        move(over.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    TKVForm::showEvent(event);
}

void TfrmKeysTool::SetEnablebutton(QAbstractButton* button)
{
    m_enablebutton = button;
    new TShowButtonLink(this, button); // FormHide: closing the window pops the button up
}

void TfrmKeysTool::CheckLogin()
{
    // loginChecked is emitted only after btnUpdateClick has returned.
    btnUpdateClick();
    emit loginChecked();
}

void TfrmKeysTool::btnUpdateClick()
{
    // The login uses what the edits show, also a password whose edit was not left yet.
    edPasswordExit();
    TakeAccount();
    m_core.CheckLogin();
}

bool TfrmKeysTool::GetNorvKeys_(const QString& HWID, QByteArray& Buf)
{
    return m_core.GetNorvKeys_(HWID, Buf);
}

bool TfrmKeysTool::active() const
{
    return m_core.active();
}

void TfrmKeysTool::setActive(bool on)
{
    m_core.setActive(on);
}

void TfrmKeysTool::edPasswordExit()
{
    // The password goes to the credentials file; the settings never see it.
    if (edPassword->text() != m_core.Password())
        m_core.SetPassword(edPassword->text());
}

void TfrmKeysTool::cbbAppEUIExit()
{
    m_core.AppEUIExit(cbbAppEUI->currentText());
}

void TfrmKeysTool::cbbCompanyDropDown()
{
    m_core.CompanyDropDown();
}

void TfrmKeysTool::cbbCompanyCloseUp()
{
    m_core.CompanyCloseUp(cbbCompany->currentText());
}

// Maps each of the five claims to its box. nullptr comes back only for a value outside those five,
// which the loops here never pass.
QCheckBox* TfrmKeysTool::ClaimBox(TClaim claim) const
{
    switch (claim) {
    case TClaim::Sigfox:
        return cbClaimSigfox;
    case TClaim::LoRaABPPool:
        return cbClaimLoRaABPPool;
    case TClaim::LoRaOTAA:
        return cbClaimLoRaOTAA;
    case TClaim::Norv:
        return cbClaimNorv;
    case TClaim::LoRaABPAuto:
        return cbClaimLoRaABPAuto;
    }
    return nullptr;
}

void TfrmKeysTool::ClaimClick(TClaim claim, bool checked)
{
    // The click is applied through the core's claim rules rather than shown directly, so
    // ShowClaims redraws all five boxes from the core afterwards.
    m_core.Claims().Click(claim, checked);
    ShowClaims();
}

void TfrmKeysTool::ShowClaims()
{
    for (TClaim c :
         {TClaim::Sigfox, TClaim::LoRaABPPool, TClaim::LoRaOTAA, TClaim::Norv, TClaim::LoRaABPAuto}) {
        QCheckBox* box = ClaimBox(c);
        // Blocked so that setChecked does not emit toggled from a box while it is being redrawn.
        const QSignalBlocker quiet(box);
        box->setChecked(m_core.Claims().Checked(c));
        box->setEnabled(m_core.Claims().Enabled(c));
    }
}

void TfrmKeysTool::ShowCounters()
{
    const TKeyCounters& k = m_core.Counters();
    // The difference is taken in 64 bits so allowed minus used cannot overflow. For example,
    // allowed 10 and used 12 shows -2.
    const auto show = [](QLabel* inUse, QLabel* remaining, int32_t allowed, int32_t used) {
        inUse->setText(QString::number(used));
        remaining->setText(QString::number(int64_t(allowed) - used));
    };
    show(pnNorvInUse, pnNorvRemaining, k.NorvAlowed, k.NorvInUse);
    show(pnLoRaOTAAInUse, pnLoraOTAARemaining, k.LoRaOTAAAlowed, k.LoRaOTAAInUse);
    show(pnSigfoxInUse, pnSigfoxRemaining, k.SFXAlowed, k.SFXInUse);
    show(pnLoRaABPInUse, pnLoRaABPRemaining, k.LoRaABPAlowed, k.LoRaABPInUse);
    // A counter update can change which claims are enabled, so the boxes are redrawn with the
    // counters.
    ShowClaims();
}

void TfrmKeysTool::ShowAppEUIList()
{
    // Blocked so that clear and addItems do not send editTextChanged to SetAppEuiText, which would
    // overwrite the core's text before setEditText restores it.
    const QSignalBlocker quiet(cbbAppEUI);
    cbbAppEUI->clear();
    cbbAppEUI->addItems(m_core.AppEUIList());
    cbbAppEUI->setEditText(m_core.AppEuiText());
}

void TfrmKeysTool::ShowCompanies()
{
    const QSignalBlocker quiet(cbbCompany);
    cbbCompany->clear();
    cbbCompany->addItems(m_core.Companies());
    // MatchFixedString makes the lookup ignore case. A company missing from the list gives -1,
    // which leaves no current item.
    cbbCompany->setCurrentIndex(cbbCompany->findText(m_core.SelectedCompany(), Qt::MatchFixedString));
}

void TfrmKeysTool::ShowStatus(const QString& text, uint32_t colour)
{
    pnStat->setText(text);
    QPalette palette = pnStat->palette();
    // Only the text colour changes, and the stored colour value goes through ColorFromBgr first.
    palette.setColor(QPalette::WindowText, ColorFromBgr(colour));
    pnStat->setPalette(palette);
}
