#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class TComport;
class TPortComboBox;

// Binds the three controls of a serial port object to it: the port list (rebuilt when it drops
// down), the rate list and the connect button show the object's state; the user's choices go to
// the object's PortDropDown, PortChange, BaudChange and ConnectClick. Only the user's actions
// reach the object; the object's own changes only move the controls.
class TComportBinding : public QObject
{
    Q_OBJECT
public:
    TComportBinding(QAbstractButton* connectButton, TPortComboBox* ports, QComboBox* bauds, QObject* parent = nullptr);

    // Binds to port (nullptr unbinds; the controls keep what they show).
    void Bind(TComport* port);

private:
    void ShowPorts();
    void ShowPortIndex();
    void ShowBaudIndex();
    void ShowConnect();

    QAbstractButton* m_connect;
    TPortComboBox* m_ports;
    QComboBox* m_bauds;
    QPointer<TComport> m_port;
    QList<QMetaObject::Connection> m_links;
};
