#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QComboBox;
class QToolButton;

// What the folder and the file picker share: a borderless panel 20 pixels high holding the
// history combo box (at 0,0, panel width - 20 wide) and a 22 x 20 browse button at the right
// edge, and the history of ten entries in the settings keys "fcb_" + objectName() + 0..9 of the
// section Subkey(). Main thread only.
class TPickerPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHistorySize = 10;

    // The settings section; empty (the default) means the objectName of the owning window.
    void SetSubkey(const QString& subkey) { m_subkey = subkey; }
    QString Subkey() const;

    QComboBox* ComboBox() const { return m_cb; }
    QToolButton* Button() const { return m_btn; }

    // Entries of the history, top first.
    QStringList History() const;

    // Clears the text selection of the combo box.
    void Deselect();

    // The combo box's font colour as 00BBGGRR (green 32768 valid, red 255 invalid).
    uint32_t TextColor() const { return m_textColor; }

    // Assigning keeps only the folder part (up to and including the last "/"; "\" counts too).
    QString DefaultMap() const { return m_defaultMap; }
    void SetDefaultMap(const QString& path);

signals:
    // The parts were laid out again after a resize.
    void OnResize();

protected:
    explicit TPickerPanel(bool editable, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Puts entry at the top, dropping entries equal to it (without case) and those beyond ten,
    // and selects it.
    void PushHistory(const QString& entry);
    // Writes all ten keys, an empty value for no entry.
    void WriteHistory(class TKVIniFile& ini) const;
    // The ten stored entries, empty ones included.
    QStringList ReadHistory(const class TKVIniFile& ini) const;
    // Green when valid, red otherwise.
    void SetValidColor(bool valid);
    // Runs a choice made in the window (drop-down list or browse button); a settings error
    // becomes a message box instead of leaving the event handler.
    void ChooseReporting(const QString& text);

    // The history is loaded once more at the first show.
    virtual void FirstShow() = 0;
    virtual void BrowseClicked() = 0;
    // SetNewMap or SetNewFilename.
    virtual void Choose(const QString& text) = 0;

private:
    void Layout();

    QComboBox* m_cb = nullptr;
    QToolButton* m_btn = nullptr;
    QString m_subkey;
    bool m_firstLoad = true;
    uint32_t m_textColor = 0;
    QString m_defaultMap;
};
