/*
 * Builds the downloader's provisioning panel from small widget factories. Account gives the
 * company, user and password fields with two buttons below them. Counters gives a grid of sunken
 * "0" panels, one in-use and one remaining per kind of ID. Choice gives one captioned row of radio
 * buttons with an optional value field. BuildDownloaderProvisioning puts Account and Counters side
 * by side and stacks the LoRa OTAA, LoRa ABP and Sigfox group boxes to their right. The controls
 * that code looks up are named through Named, and no signal is connected here.
 */
#include "firmware/DownloaderProvisioning.h"

#include "framework/gui/AccessibleNames.h"
#include "framework/gui/FormColors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Turns the Latin-1 name into a QString and hands the control to NameControl, giving back the same
// W* so callers can go on setting it up without a cast.
template <typename W>
W* Named(W* control, const char* name)
{
    return NameControl(control, QString::fromLatin1(name));
}

// A counter starts at "0", centred in a sunken frame at least 60 pixels wide. It gets tag 2, while
// the provisioning frame gets 1. Auto-fill makes the widget paint its palette background behind
// the text.
QLabel* Counter(const char* name, QWidget* parent)
{
    auto* panel = Named(new QLabel(QStringLiteral("0"), parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumWidth(60);
    SetTag(panel, 2);
    panel->setAutoFillBackground(true);
    return panel;
}

// The object name and visible caption of one radio button; Account reuses the pair for a line
// edit's name and its label.
struct TChoice
{
    const char* name;
    const char* caption;
};

// One labelled choice: its radio buttons are exclusive among themselves (one parent each).
QWidget* Choice(const char* label, std::initializer_list<TChoice> choices, QWidget* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QString::fromLatin1(label), row);
    caption->setMinimumWidth(60);
    line->addWidget(caption);
    bool first = true;
    for (const TChoice& c : choices) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(c.caption), row), c.name);
        // Only the first button of each row starts checked, so every row has a selection from the
        // start: APPEUI starts on "Keep existing" and NWKSKEY on "Random".
        radio->setChecked(first);
        first = false;
        line->addWidget(radio);
    }
    // The value widget is re-parented into the row and gets stretch 1, so it takes the rest of the
    // width. Without one (the Sigfox row), a stretch keeps the radio buttons at the left.
    if (value) {
        value->setParent(row);
        line->addWidget(value, 1);
    } else {
        line->addStretch(1);
    }
    return row;
}

// Editable, so a value can be typed as well as picked; no items are added here.
QComboBox* ValueList(const char* name)
{
    auto* box = Named(new QComboBox, name);
    box->setEditable(true);
    return box;
}

QLineEdit* ValueField(const char* name)
{
    return Named(new QLineEdit, name);
}

QWidget* Account(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each pair becomes one grid row: the caption in column 0 and the named line edit in column 1,
    // which also takes the caption as its accessible name.
    const TChoice fields[] = {{"edCompany", "Company"}, {"edUser", "User"}, {"edPassword", "Password"}};
    int row = 0;
    for (const TChoice& f : fields) {
        grid->addWidget(new QLabel(QString::fromLatin1(f.caption), box), row, 0);
        auto* edit = Named(new QLineEdit(box), f.name);
        edit->setAccessibleName(QString::fromLatin1(f.caption));
        grid->addWidget(edit, row++, 1);
    }
    // Looked up by the object name Named gave it, so this name must match the "edPassword" entry
    // of fields; the field then masks what is typed.
    box->findChild<QLineEdit*>(QStringLiteral("edPassword"))->setEchoMode(QLineEdit::Password);
    // The two buttons go in column 1 on the rows after the fields (rows 3 and 4).
    grid->addWidget(Named(new QPushButton(QStringLiteral("Update Serverinfo"), box), "btnUpdateServerinfo"),
                    row++, 1);
    grid->addWidget(Named(new QPushButton(QStringLiteral("Update Devicekeys"), box), "btnUpdateDevicekeys"),
                    row++, 1);
    // The stretch on the row after the last button keeps every row pressed to the top.
    grid->setRowStretch(row, 1);
    return box;
}

QWidget* Counters(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Row 0 holds the two column headings, so the counter rows start at 1 below.
    grid->addWidget(new QLabel(QStringLiteral("In Use"), box), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("Remaining"), box), 0, 2, Qt::AlignCenter);
    const struct
    {
        const char* caption;
        const char* inUse;
        const char* remaining;
    } rows[] = {{"Norv IDs and keys", "pnNorvInUse", "pnNorvRemaining"},
                {"LoRa ABP IDs and keys", "pnLoRaABPInUse", "pnLoRaABPRemaining"},
                {"LoRa OTAA IDs and keys", "pnLoRaOTAAInUse", "pnLoRaOTAARemaining"},
                {"Sigfox IDs and keys", "pnSigfoxInUse", "pnSigfoxRemaining"}};
    int row = 1;
    // One row per kind: caption in column 0, then the in-use and remaining counters in columns 1
    // and 2, named after the entry.
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.caption), box), row, 0);
        grid->addWidget(Counter(r.inUse, box), row, 1);
        grid->addWidget(Counter(r.remaining, box), row++, 2);
    }
    grid->setRowStretch(row, 1);
    return box;
}

QGroupBox* Group(const QString& title, const char* name, QWidget* parent)
{
    auto* group = Named(new QGroupBox(title, parent), name);
    // The layout is created with the group as its parent, which installs it as the group's layout;
    // callers then add rows through group->layout().
    new QVBoxLayout(group);
    return group;
}

} // namespace

QWidget* BuildDownloaderProvisioning(QWidget* parent)
{
    // Tag 1 marks the whole provisioning frame; each counter inside has tag 2.
    auto* panel = Named(new QFrame(parent), "pnProvisioning");
    SetTag(panel, 1);
    auto* top = new QHBoxLayout(panel);
    top->addWidget(Account(panel));
    top->addWidget(Counters(panel));

    auto* otaa = Group(QStringLiteral("LoRa OTAA"), "gbLoRaOTAA", panel);
    otaa->layout()->addWidget(Choice("APPEUI",
                                     {{"rbAppEUIKeep", "Keep existing"}, {"rbAppEUIOverwrite", "Overwrite"}},
                                     ValueList("cbbAppEUI"), otaa));
    otaa->layout()->addWidget(
        Choice("DEVEUI", {{"rbDevEUIAuto", "Automatic"}}, ValueList("cbbDevEUI"), otaa));

    auto* abp = Group(QStringLiteral("LoRa ABP"), "gbLoRaABP", panel);
    abp->layout()->addWidget(Choice("DEVADDR",
                                    {{"rbDevAddrKeep", "Keep existing"},
                                     {"rbDevAddrFile", "Get from file"},
                                     {"rbDevAddrCopy", "Copy from DEVEUI"}},
                                    ValueField("edDevAddr"), abp));
    abp->layout()->addWidget(Choice("NWKSKEY",
                                    {{"rbNwkSKeyRandom", "Random"},
                                     {"rbNwkSKeyKeep", "Keep existing"},
                                     {"rbNwkSKeyUser", "User specified"}},
                                    ValueField("edNwkSKey"), abp));
    abp->layout()->addWidget(Choice("APPSKEY",
                                    {{"rbAppSKeyRandom", "Random"},
                                     {"rbAppSKeyKeep", "Keep existing"},
                                     {"rbAppSKeyUser", "User specified"}},
                                    ValueField("edAppSKey"), abp));

    auto* sigfox = Group(QStringLiteral("Sigfox"), "gbSigfox", panel);
    sigfox->layout()->addWidget(Choice("NWID", {{"rbNWIDPool", "Sigfox pool"}}, nullptr, sigfox));

    // Created without a parent; addLayout adopts it, and stretch 1 gives the stacked groups the
    // width left over by the account and counter boxes.
    auto* groups = new QVBoxLayout;
    groups->addWidget(otaa);
    groups->addWidget(abp);
    groups->addWidget(sigfox);
    top->addLayout(groups, 1);
    return panel;
}
