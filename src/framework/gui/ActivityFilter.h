#pragma once

#include <QObject>

// Counts user activity for the machine identity record (framework/ActivityCounters.h): every key
// press and every left or right mouse-button press that reaches a window of the program, once
// each. Installed on the application by the main window's first show.
class TActivityFilter : public QObject
{
    Q_OBJECT

public:
    explicit TActivityFilter(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
