#pragma once

#include "widgets/LivePickers.h"
#include "widgets/PickerPanel.h"

#include <QList>
#include <QString>

// Folder picker with a history of ten (editable combo box and a browse button). Folder texts are
// normalised: "\" becomes "/", doubled separators collapse and a folder ends with "/"; with
// ShowFullPath off the program's folder shows as "./". The text turns green when RootMap + text
// names an existing folder, red otherwise. Pickers with the same GlobalName follow each other,
// and the current folder is also stored under GlobalName in section "Global".
//
// Use: set objectName (the settings keys are "fcb_" + objectName() + 0..9 in the owner window's
// section), the properties, then LoadCombobox(). Main thread only.
class TMapCombobox : public TPickerPanel, public TLivePickers<TMapCombobox>
{
    Q_OBJECT
public:
    explicit TMapCombobox(QWidget* parent = nullptr);
    ~TMapCombobox() override;

    // Every live folder picker, in creation order: Instances().

    // Normalises fn, takes RootMap off its front, puts it at the top of the history, writes the
    // history (and the Global entry), emits OnNewMapSelect, colours, and passes fn on to the
    // other pickers with the same GlobalName.
    void SetNewMap(const QString& fn);
    // Reads the history (dropping entries that are not valid folders while OnlyValidMaps); an
    // empty history gets DefaultMap when it exists, else the program's folder.
    void LoadCombobox();

    // The normalised text of the combo box. Writing a value whose normalised form differs from
    // it calls SetNewMap; an equal value does nothing.
    QString Text() const;
    void SetText(const QString& text);

    // The browse button's choice (the folder dialog's result); an empty text does nothing.
    void BrowseChosen(const QString& folder);

    bool ShowFullPath() const { return m_showFullPath; }
    void SetShowFullPath(bool on) { m_showFullPath = on; }
    bool OnlyValidMaps() const { return m_onlyValidMaps; }
    void SetOnlyValidMaps(bool on) { m_onlyValidMaps = on; }
    bool AutoColorValidMapname() const { return m_autoColor; }
    void SetAutoColorValidMapname(bool on) { m_autoColor = on; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // Assigning keeps only the folder part (up to and including the last "/").
    QString RootMap() const { return m_rootMap; }
    void SetRootMap(const QString& path);
    QString GlobalName() const { return m_globalName; }
    void SetGlobalName(const QString& name) { m_globalName = name; }

    // True when RootMap + entry names an existing folder.
    bool ValidMap(const QString& entry) const;

signals:
    // A folder was chosen (normalised text of the combo box).
    void OnNewMapSelect(const QString& text);

protected:
    void FirstShow() override { LoadCombobox(); }
    void BrowseClicked() override;
    void Choose(const QString& text) override { SetNewMap(text); }

private:
    QString Normalized(const QString& text) const;
    void UpdateColor();

    bool m_showFullPath = true;
    bool m_onlyValidMaps = true;
    bool m_autoColor = true;
    QString m_title = QStringLiteral("Selecteer map");
    QString m_rootMap;
    QString m_globalName;
};
