#pragma once

#include <QByteArrayView>
#include <QString>

// Form encoding of a query, byte by byte: A-Z, a-z, 0-9 and * @ . _ - $ ! ' ( ) stay, a space
// becomes '+', every other byte becomes '%' and two upper-case hex digits.
QString FormEncode(QByteArrayView bytes);
