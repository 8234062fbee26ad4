#include "widgets/MapCombobox.h"

#include "framework/AppIni.h"
#include "framework/FormSettings.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "widgets/FolderName.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

QList<TMapCombobox*>& LiveMapPickers()
{
    static QList<TMapCombobox*> list;
    return list;
}

constexpr uint32_t kValidColor = 32768; // green
constexpr uint32_t kInvalidColor = 255; // red

} // namespace

TMapCombobox::TMapCombobox(QWidget* parent) : TPickerPanel(true, parent)
{
    LiveMapPickers().append(this);
    connect(ComboBox(), &QComboBox::activated, this, [this](int index) {
        try {
            SetNewMap(ComboBox()->itemText(index));
        } catch (const KvError& e) {
            ShowMessageBox(QStringLiteral("Error"), e.message());
        }
    });
}

TMapCombobox::~TMapCombobox()
{
    LiveMapPickers().removeOne(this);
}

const QList<TMapCombobox*>& TMapCombobox::Instances()
{
    return LiveMapPickers();
}

QString TMapCombobox::Normalized(const QString& text) const
{
    return NormalizeFolder(text, m_showFullPath);
}

void TMapCombobox::SetDefaultMap(const QString& path)
{
    m_defaultMap = FolderPart(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

void TMapCombobox::SetRootMap(const QString& path)
{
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
    if (Normalized(text) != ComboBox()->currentText())
        SetNewMap(text);
}

void TMapCombobox::UpdateColor()
{
    if (m_autoColor)
        SetTextColor(ValidMap(Text()) ? kValidColor : kInvalidColor);
}

void TMapCombobox::SetNewMap(const QString& fn)
{
    QString map = Normalized(fn);
    if (!m_rootMap.isEmpty() && map.startsWith(m_rootMap, Qt::CaseInsensitive))
        map.remove(0, m_rootMap.size());
    PushHistory(map);
    WriteHistory(AppIni());
    if (!m_globalName.isEmpty())
        AppIni().WriteString(QString::fromLatin1(kGlobalSection), m_globalName, Text());
    emit OnNewMapSelect(Text());
    UpdateColor();
    // Only the picker the choice was made in passes it on, so two pickers never pass it to and fro.
    static bool passing = false;
    if (m_globalName.isEmpty() || passing)
        return;
    const QScopedValueRollback guard(passing, true);
    const QList<TMapCombobox*> pickers = LiveMapPickers();
    for (TMapCombobox* other : pickers) {
        if (other != this && LiveMapPickers().contains(other) && other->m_globalName == m_globalName &&
            other->Text() != map)
            other->SetNewMap(map);
    }
}

void TMapCombobox::LoadCombobox()
{
    const QString remembered = Text();
    QStringList entries;
    for (const QString& stored : ReadHistory(AppIni())) {
        const QString entry = Normalized(stored);
        if (entry.isEmpty() || entries.contains(entry, Qt::CaseInsensitive))
            continue;
        if (ValidMap(entry) || !m_onlyValidMaps)
            entries.append(entry);
    }
    if (entries.isEmpty()) {
        if (!m_defaultMap.isEmpty() && QFileInfo(ExpandFolder(m_defaultMap)).isDir())
            entries.append(Normalized(m_defaultMap));
        else
            entries.append(Normalized(ProgramFolder()));
    }
    {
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
    if (folder.isEmpty())
        return;
    try {
        SetNewMap(folder);
    } catch (const KvError& e) {
        ShowMessageBox(QStringLiteral("Error"), e.message());
    }
}
