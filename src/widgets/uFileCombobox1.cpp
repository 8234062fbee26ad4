/*
 * Implements the file picker on the shared picker panel: a drop-down list filled from the settings
 * file and a file dialog behind the browse button. A choice from either reaches SetNewFilename
 * through ChooseReporting, which moves the name to the top of the history, stores it, signals,
 * recolours and passes the name to the pickers with the same GlobalName.
 */
#include "widgets/uFileCombobox1.h"

#include "framework/KVIniFile.h"
#include "framework/MessageBoxHook.h"
#include "framework/ProgramPath.h"
#include "widgets/FileDialogFilter.h"
#include "widgets/FolderName.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

TFileCombobox1::TFileCombobox1(QWidget* parent) : TPickerPanel(false, parent), TLivePickers(this) {}

TFileCombobox1::~TFileCombobox1() = default;

bool TFileCombobox1::ValidFile(const QString& fileName)
{
    // Wildcards fail before any file system check; a relative name is resolved against the current
    // directory.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?')))
        return false;
    return QFileInfo(QFileInfo(fileName).absoluteFilePath()).isFile();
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
        SetValidColor(ValidFile(Text()));
}

void TFileCombobox1::SetNewFilename(const QString& fn)
{
    PushHistory(fn);
    TKVIniFile ini(SettingsPath()); // the picker's own store on the settings file
    WriteHistory(ini);
    emit OnNewFileSelect(Text());
    UpdateColor();
    // Pickers already showing fn are skipped, so passing the name along ends once every picker
    // shows it.
    PassToGlobalName(m_globalName, [&](TFileCombobox1* other) {
        if (other->Text() != fn)
            other->SetNewFilename(fn);
    });
    Deselect();
}

void TFileCombobox1::LoadCombobox()
{
    const TKVIniFile ini(SettingsPath());
    QStringList entries;
    for (const QString& stored : ReadHistory(ini)) {
        // Empty keys always go; names that are not existing files go only while OnlyValidFiles is
        // on.
        if (!stored.isEmpty() && (ValidFile(stored) || !m_onlyValidFiles))
            entries.append(stored);
    }
    if (entries.isEmpty()) {
        const QString pattern = FirstFilterPattern(m_filter);
        if (!DefaultMap().isEmpty() && QFileInfo(DefaultMap()).isDir())
            entries.append(DefaultMap() + pattern);
        else
            entries.append(ProgramFolder() + pattern);
    }
    {
        // Clearing and refilling change the current index; the blocker keeps those signals from
        // leaving the combo box.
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
    // The dialog opens in the folder of the current text, with its file name selected.
    const QFileInfo current(Text());
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.fileName());
    // Only the first selected file is used.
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
    ChooseReporting(fileName);
}
