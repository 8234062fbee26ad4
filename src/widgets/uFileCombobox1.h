#pragma once

#include "widgets/LivePickers.h"
#include "widgets/PickerPanel.h"

#include <QList>
#include <QString>

// File picker with a history of ten (drop-down list and a browse button). The text turns green
// when it names an existing file (no "*" or "?"), red otherwise. Pickers with the same
// GlobalName follow each other.
//
// Use: set objectName (the settings keys are "fcb_" + objectName() + 0..9 in the owner window's
// section), filter and the other properties, then LoadCombobox(). Main thread only.
class TFileCombobox1 : public TPickerPanel, public TLivePickers<TFileCombobox1>
{
    Q_OBJECT
public:
    explicit TFileCombobox1(QWidget* parent = nullptr);
    ~TFileCombobox1() override;

    // Every live file picker, in creation order: Instances().

    // Puts fn (unchanged) at the top of the history, writes the history, emits OnNewFileSelect,
    // colours, passes fn on to the other pickers with the same GlobalName and clears the text
    // selection.
    void SetNewFilename(const QString& fn);
    // Reads the history (dropping files that do not exist while OnlyValidFiles); an empty
    // history gets DefaultMap (else the program's folder) + the first pattern of filter.
    void LoadCombobox();
    // Green when the text is a valid file, red otherwise (AutoColorValidFilename).
    void UpdateColor();

    // The combo box's text, read and written directly (the history is not touched).
    QString Text() const;
    void SetText(const QString& text);
    int ItemIndex() const;
    void SetItemIndex(int index); // also clears the text selection

    // The browse button's choice (the file dialog's result). With OnlyValidFiles a file that
    // does not exist shows the box "Bedienings fout" and changes nothing; an empty text does
    // nothing.
    void BrowseChosen(const QString& fileName);

    // The dialog's filter in the program's form: "Description|pattern;pattern|..."; default
    // "Text bestanden(*.txt)|*.TXT|Alle bestanden (*.*)|*.*".
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    bool OnlyValidFiles() const { return m_onlyValidFiles; }
    void SetOnlyValidFiles(bool on) { m_onlyValidFiles = on; }
    bool AutoColorValidFilename() const { return m_autoColor; }
    void SetAutoColorValidFilename(bool on) { m_autoColor = on; }
    QString GlobalName() const { return m_globalName; }
    void SetGlobalName(const QString& name) { m_globalName = name; }

    // Expanded to a full path, without "*" or "?", and an existing file.
    static bool ValidFile(const QString& fileName);

signals:
    // A file was chosen (the combo box's text).
    void OnNewFileSelect(const QString& text);

protected:
    void FirstShow() override { LoadCombobox(); }
    void BrowseClicked() override;
    void Choose(const QString& text) override { SetNewFilename(text); }

private:
    QString m_filter = QStringLiteral("Text bestanden(*.txt)|*.TXT|Alle bestanden (*.*)|*.*");
    bool m_onlyValidFiles = true;
    bool m_autoColor = true;
    QString m_globalName;
};
