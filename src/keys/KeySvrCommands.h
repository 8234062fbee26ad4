#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

// The command texts of the KeySvr channel: the name, then "x=value" fields, all TAB-separated.

struct TLoginFields
{
    QString company;
    QString user;
    QString password;
    QString programFolder; // with a trailing separator
    QString programName;
    QString exeVersion; // packed into f=
    QString computerName;
    QString loginName;
    QString volumeSerial;
    QSize desktop;
};

struct TGetKeysFields
{
    uint32_t token = 0;
    QString hwid;
    QString flags; // five "0"/"1" characters
    QString appEui;
    QString email;
    QStringList remarks; // lines
    QString company;
};

// The login token as the commands carry it: 8 upper-case hex digits.
QString TokenText(uint32_t token);

// Login values are sent as they are, without escaping.
QString LoginCommand(const TLoginFields& f);
QString GetToolInfoCommand(uint32_t token);
// d=, e= and f= are escaped; f= holds the remarks, a TAB, "g=" and the escaped company, escaped as a
// whole, so the company is escaped twice.
QString GetKeysCommand(const TGetKeysFields& f);
