#pragma once

#include <QString>

// "%XX" escapes for the list filters and the key-server fields. Codes 0-31 and 128-255, the
// double quote and % * , . / : ; = [ \ ] | are escaped; characters above 255 are copied.
QString PercentEncode(const QString& text);
// As PercentEncode, and the space too.
QString PercentEncodeSp(const QString& text);
// "%" followed by two hex digits (either case) becomes that code; anything else is copied.
QString PercentDecode(const QString& text);
