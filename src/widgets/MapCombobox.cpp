/*
 * A folder picker whose combo box shows a normalised history kept in the application ini file.
 * SetNewMap is the path for a new choice, whether it comes from Choose, from SetText, or from the
 * browse dialog, which hands a non-empty folder to ChooseReporting. SetNewMap records the history
 * and the Global entry, signals, recolours and forwards the choice to pickers that share the
 * GlobalName. LoadCombobox fills the list on first show.
 */
#include "widgets/MapCombobox.h"

#include "framework/AppIni.h"
#include "framework/FormSettings.h"
#include "widgets/FolderName.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

TMapCombobox::TMapCombobox(QWidget* parent) : TPickerPanel(true, parent), TLivePickers(this) {}

TMapCombobox::~TMapCombobox() = default;

QString TMapCombobox::Normalized(const QString& text) const
{
    return NormalizeFolder(text, m_showFullPath);
}

void TMapCombobox::SetRootMap(const QString& path)
{
    // Backslashes become slashes before FolderPart, so "C:\data\x.txt" gives "C:/data/".
    m_rootMap = FolderPart(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool TMapCombobox::ValidMap(const QString& entry) const
{
    const QString path = ExpandFolder(m_rootMap + entry);
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString TMapCombobox::Text() const
{
    return Normalized(ComboBox()->currentText());
}

void TMapCombobox::SetText(const QString& text)
{
    // The normalised value is compared with the raw combo text, not with Text().
    if (Normalized(text) != ComboBox()->currentText())
        SetNewMap(text);
}

void TMapCombobox::UpdateColor()
{
    if (m_autoColor)
        SetValidColor(ValidMap(Text()));
}

void TMapCombobox::SetNewMap(const QString& fn)
{
    QString map = Normalized(fn);
    // The root prefix is matched without regard to case. The history then holds root-relative
    // paths, which ValidMap and the browse dialog prefix with RootMap again.
    if (!m_rootMap.isEmpty() && map.startsWith(m_rootMap, Qt::CaseInsensitive))
        map.remove(0, m_rootMap.size());
    PushHistory(map);
    WriteHistory(AppIni());
    if (!m_globalName.isEmpty())
        AppIni().WriteString(QString::fromLatin1(kGlobalSection), m_globalName, Text());
    emit OnNewMapSelect(Text());
    UpdateColor();
    // The root-relative map is forwarded, not fn. The Text check skips pickers that already show
    // it, so their history is not rewritten.
    PassToGlobalName(m_globalName, [&](TMapCombobox* other) {
        if (other->Text() != map)
            other->SetNewMap(map);
    });
}

void TMapCombobox::LoadCombobox()
{
    const QString remembered = Text();
    QStringList entries;
    for (const QString& stored : ReadHistory(AppIni())) {
        const QString entry = Normalized(stored);
        // Duplicates are dropped without regard to case, keeping the earlier entry.
        if (entry.isEmpty() || entries.contains(entry, Qt::CaseInsensitive))
            continue;
        // With OnlyValidMaps off, entries that are not existing folders are kept too.
        if (ValidMap(entry) || !m_onlyValidMaps)
            entries.append(entry);
    }
    if (entries.isEmpty()) {
        if (!DefaultMap().isEmpty() && QFileInfo(ExpandFolder(DefaultMap())).isDir())
            entries.append(Normalized(DefaultMap()));
        else
            entries.append(Normalized(ProgramFolder()));
    }
    {
        // The combo box's own change signals are blocked while it is refilled; a single
        // OnNewMapSelect follows, and only if the text changed.
        const QSignalBlocker block(ComboBox());
        ComboBox()->clear();
        ComboBox()->addItems(entries);
        ComboBox()->setCurrentIndex(0);
        ComboBox()->setEditText(entries.first());
    }
    if (Text() != remembered)
        emit OnNewMapSelect(Text());
    UpdateColor();
}

void TMapCombobox::BrowseClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, m_title, ExpandFolder(m_rootMap + Text()));
    BrowseChosen(folder);
}

void TMapCombobox::BrowseChosen(const QString& folder)
{
    // A cancelled dialog returns an empty string, so cancelling changes nothing.
    if (folder.isEmpty())
        return;
    ChooseReporting(folder);
}
