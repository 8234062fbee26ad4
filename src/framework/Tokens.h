#pragma once

#include <QChar>
#include <QString>

// Takes the text before the first sep out of text (text keeps what follows the sep). Without a
// sep the whole text is the result and text becomes empty. trim trims the result only.
QString GetToken(QString& text, QChar sep, bool trim);

// Takes the field key (normally "name=") out of a sep-separated text and returns its trimmed
// value; repeated calls take the fields out one by one. Empty when the key is absent.
QString GetKeyValue(const QString& key, QString& text, QChar sep);
