#include "widgets/uFileCombobox1.h"

#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "framework/ProgramPath.h"
#include "widgets/FileDialogFilter.h"
#include "widgets/FolderName.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {

QList<TFileCombobox1*>& LiveFilePickers()
{
    static QList<TFileCombobox1*> list;
    return list;
}

constexpr uint32_t kValidColor = 32768; // green
constexpr uint32_t kInvalidColor = 255; // red

} // namespace

TFileCombobox1::TFileCombobox1(QWidget* parent) : TPickerPanel(false, parent)
{
    LiveFilePickers().append(this);
    connect(ComboBox(), &QComboBox::activated, this, [this](int index) {
        try {
            SetNewFilename(ComboBox()->itemText(index));
        } catch (const KvError& e) {
            ShowMessageBox(QStringLiteral("Error"), e.message());
        }
    });
}

TFileCombobox1::~TFileCombobox1()
{
    LiveFilePickers().removeOne(this);
}

const QList<TFileCombobox1*>& TFileCombobox1::Instances()
{
    return LiveFilePickers();
}

bool TFileCombobox1::ValidFile(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?')))
        return false;
    return QFileInfo(QFileInfo(fileName).absoluteFilePath()).isFile();
}

void TFileCombobox1::SetDefaultMap(const QString& path)
{
    m_defaultMap = FolderPart(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString TFileCombobox1::Text() const
{
    return ComboBox()->currentText();
}

void TFileCombobox1::SetText(const QString& text)
{
    // A drop-down list shows only its entries: another text selects none.
    ComboBox()->setCurrentIndex(ComboBox()->findText(text, Qt::MatchExactly));
}

int TFileCombobox1::ItemIndex() const
{
    return ComboBox()->currentIndex();
}

void TFileCombobox1::SetItemIndex(int index)
{
    ComboBox()->setCurrentIndex(index);
    Deselect();
}

void TFileCombobox1::UpdateColor()
{
    if (m_autoColor)
        SetTextColor(ValidFile(Text()) ? kValidColor : kInvalidColor);
}

void TFileCombobox1::SetNewFilename(const QString& fn)
{
    PushHistory(fn);
    TKVIniFile ini(SettingsPath()); // the picker's own store on the settings file
    WriteHistory(ini);
    emit OnNewFileSelect(Text());
    UpdateColor();
    // Only the picker the choice was made in passes it on, so two pickers never pass it to and fro.
    static bool passing = false;
    if (!m_globalName.isEmpty() && !passing) {
        const QScopedValueRollback guard(passing, true);
        const QList<TFileCombobox1*> pickers = LiveFilePickers();
        for (TFileCombobox1* other : pickers) {
            if (other != this && LiveFilePickers().contains(other) && other->m_globalName == m_globalName &&
                other->Text() != fn)
                other->SetNewFilename(fn);
        }
    }
    Deselect();
}

void TFileCombobox1::LoadCombobox()
{
    const TKVIniFile ini(SettingsPath());
    QStringList entries;
    for (const QString& stored : ReadHistory(ini)) {
        if (!stored.isEmpty() && (ValidFile(stored) || !m_onlyValidFiles))
            entries.append(stored);
    }
    if (entries.isEmpty()) {
        const QString pattern = FirstFilterPattern(m_filter);
        if (!m_defaultMap.isEmpty() && QFileInfo(m_defaultMap).isDir())
            entries.append(m_defaultMap + pattern);
        else
            entries.append(ProgramFolder() + pattern);
    }
    {
        const QSignalBlocker block(ComboBox());
        ComboBox()->clear();
        ComboBox()->addItems(entries);
        ComboBox()->setCurrentIndex(0);
    }
    Deselect();
    UpdateColor();
}

void TFileCombobox1::BrowseClicked()
{
    QFileDialog dialog(this);
    dialog.setNameFilters(QtFileFilters(m_filter));
    dialog.setFileMode(QFileDialog::AnyFile); // a name that does not exist yet may be typed
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QFileInfo current(Text());
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        BrowseChosen(dialog.selectedFiles().first());
}

void TFileCombobox1::BrowseChosen(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    if (m_onlyValidFiles && !ValidFile(fileName)) {
        ShowMessageBox(QStringLiteral("Bedienings fout"),
                       QStringLiteral("U kunt hier geen nieuwe bestanden aanmaken"));
        return;
    }
    try {
        SetNewFilename(fileName);
    } catch (const KvError& e) {
        ShowMessageBox(QStringLiteral("Error"), e.message());
    }
}
