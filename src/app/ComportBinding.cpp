/*
 * Keeps a port list, a rate list and a checkable connect button in step with one serial port
 * object, which can be swapped or removed. The user's actions go to the port inside ShowingErrors.
 * The port's change signals come back through the Show methods, which block the combo boxes'
 * signals while they set them. Bind remembers its connections so that a later Bind can cut them.
 */
#include "app/ComportBinding.h"

#include "app/PortComboBox.h"
#include "framework/gui/ShowingErrors.h"
#include "serial/uKVUartX.h"

#include <QAbstractButton>
#include <QSignalBlocker>

TComportBinding::TComportBinding(QAbstractButton* connectButton, TPortComboBox* ports, QComboBox* bauds,
                                 QObject* parent)
    : QObject(parent), m_connect(connectButton), m_ports(ports), m_bauds(bauds)
{
    m_bauds->addItems(TComport::BaudRates());
    m_connect->setCheckable(true);
    // Each handler checks m_port first. The QPointer turns null when the port object is destroyed,
    // while the controls stay live.
    QObject::connect(m_ports, &TPortComboBox::dropDown, this, [this] {
        if (m_port)
            ShowingErrors([this] { m_port->PortDropDown(); });
    });
    QObject::connect(m_ports, &QComboBox::activated, this, [this](int index) {
        if (m_port)
            ShowingErrors([this, index] { m_port->PortChange(index); });
    });
    QObject::connect(m_bauds, &QComboBox::activated, this, [this](int index) {
        if (m_port)
            ShowingErrors([this, index] { m_port->BaudChange(index); });
    });
    // Without a port the click has already toggled the button, so it is unchecked again.
    QObject::connect(m_connect, &QAbstractButton::clicked, this, [this](bool down) {
        if (m_port)
            ShowingErrors([this, down] { m_port->ConnectClick(down); });
        else
            m_connect->setChecked(false);
    });
}

void TComportBinding::Bind(TComport* port)
{
    // Cuts the links to the previous port first, so its signals no longer move these controls.
    for (const QMetaObject::Connection& c : m_links)
        QObject::disconnect(c);
    m_links.clear();
    m_port = port;
    if (!port)
        return;
    m_links << connect(port, &TComport::portItemsChanged, this, &TComportBinding::ShowPorts)
            << connect(port, &TComport::portIndexChanged, this, &TComportBinding::ShowPortIndex)
            << connect(port, &TComport::baudIndexChanged, this, &TComportBinding::ShowBaudIndex)
            << connect(port, &TComport::connectDownChanged, this, &TComportBinding::ShowConnect);
    ShowPorts();
    ShowBaudIndex();
    ShowConnect();
}

void TComportBinding::ShowPorts()
{
    const QSignalBlocker block(m_ports);
    m_ports->clear();
    m_ports->addItems(m_port->PortItems());
    const QStringList& tips = m_port->PortToolTips(); // what the system says of each entry's device
    // Only entries that exist in both lists get a tooltip, so a tip list of another length is
    // tolerated.
    for (int i = 0; i < tips.size() && i < m_ports->count(); ++i)
        m_ports->setItemData(i, tips.at(i), Qt::ToolTipRole);
    m_ports->setCurrentIndex(m_port->PortIndex());
}

void TComportBinding::ShowPortIndex()
{
    const QSignalBlocker block(m_ports);
    m_ports->setCurrentIndex(m_port->PortIndex());
}

void TComportBinding::ShowBaudIndex()
{
    const QSignalBlocker block(m_bauds);
    m_bauds->setCurrentIndex(m_port->BaudIndex());
}

void TComportBinding::ShowConnect()
{
    m_connect->setChecked(m_port->ConnectDown());
}
