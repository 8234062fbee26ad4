#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TFileCombobox1;

// The 49-pixel control bar under the Monitor and the Terminal pane. First row: toggle button
// "Direct", button "Send", the edit field of the line to send, button "Clear". Second row: toggle
// button "Log On", label "Logfile", the log file picker, button "Clear". The controls carry the
// pane's names (btnMonDirect, btnMonSend, edMonTx, btnClearMonTx, btnMonLogfileOn,
// fcbMonLogfileName, btnMonLogfileClear for the Monitor pane); the window binds them.
class TPaneControls : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 49;

    // pane: "Mon" or "Term"; pickerName: the picker's objectName.
    TPaneControls(const QString& pane, const QString& pickerName, QWidget* parent = nullptr);

    QPushButton* Direct = nullptr;
    QPushButton* Send = nullptr;
    QLineEdit* Tx = nullptr;
    QPushButton* ClearTx = nullptr;
    QPushButton* LogOn = nullptr;
    QLabel* LogLabel = nullptr;
    TFileCombobox1* Picker = nullptr;
    QPushButton* LogClear = nullptr;
};
