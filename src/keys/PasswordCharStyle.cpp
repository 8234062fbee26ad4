/*
 * Proxy style that makes password-mode line edits draw an 'X' per character and leaves every other
 * hint to the base style.
 */
#include "keys/PasswordCharStyle.h"

int TPasswordCharStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return 'X';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
