#pragma once

#include <QProxyStyle>

// The style of a password edit that shows an "X" for each character typed.
class TPasswordCharStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
