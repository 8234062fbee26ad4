/*
 * Builds the plain texts of the KeySvr commands: a command name followed by single-letter fields,
 * each led by a TAB. The token travels as eight upper-case hex digits, and the GetKeys fields that
 * carry operator text go through KeySvrEscape.
 */
#include "keys/KeySvrCommands.h"

#include "keys/KeySvrChannel.h"

namespace {

QString Field(char key, const QString& value)
{
    // Each field carries its own leading TAB, so the fields simply append to the name; for example
    // Field('b', "x") gives "\tb=x".
    return QStringLiteral("\t%1=").arg(QLatin1Char(key)) + value;
}

} // namespace

QString TokenText(uint32_t token)
{
    // Width 8, base 16, padded with '0' and then upper-cased: token 0xab gives "000000AB".
    return QStringLiteral("%1").arg(token, 8, 16, QChar('0')).toUpper();
}

QString LoginCommand(const TLoginFields& f)
{
    return QStringLiteral("Login") + Field('a', f.company) + Field('b', f.user) + Field('c', f.password) +
           Field('d', f.programFolder) + Field('e', f.programName) + Field('f', PackedVersion(f.exeVersion)) +
           Field('g', f.computerName) + Field('h', f.loginName) + Field('i', f.volumeSerial) +
           Field('l', QStringLiteral("%1,%2").arg(f.desktop.width()).arg(f.desktop.height()));
}

QString GetToolInfoCommand(uint32_t token)
{
    return QStringLiteral("GetToolInfo") + Field('a', TokenText(token));
}

QString GetKeysCommand(const TGetKeysFields& f)
{
    QString remarks;
    // Each remark line ends in CRLF, so the last line runs straight into the TAB before g=.
    for (const QString& line : f.remarks)
        remarks += line + QStringLiteral("\r\n");
    const QString extra = remarks + QStringLiteral("\tg=") + KeySvrEscape(f.company);
    return QStringLiteral("GetKeys") + Field('a', TokenText(f.token)) + Field('b', f.hwid) +
           Field('c', f.flags) + Field('d', KeySvrEscape(f.appEui)) + Field('e', KeySvrEscape(f.email)) +
           Field('f', KeySvrEscape(extra));
}
