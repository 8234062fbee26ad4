/*
 * Builds the body shared by the file and folder pickers: a combo box and a browse button placed by
 * hand on a frame of fixed height. The button and a user's choice in the list reach the subclass
 * through BrowseClicked and through ChooseReporting, which calls Choose and turns a KvError into a
 * message box. PushHistory, WriteHistory and ReadHistory keep the combo box's entries and the
 * settings keys of Subkey() in step, and FirstShow runs once, at the first showEvent.
 */
#include "widgets/PickerPanel.h"

#include "framework/KVIniFile.h"
#include "framework/KvError.h"
#include "framework/MessageBoxHook.h"
#include "widgets/ColorRef.h"
#include "widgets/FolderName.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kPanelHeight = 20;
constexpr int kButtonWidth = 22;

} // namespace

TPickerPanel::TPickerPanel(bool editable, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kPanelHeight);
    // The window's settings and language walk leaves the history alone (the picker stores it);
    // the colour scheme reaches the inner combo box through the panel's Tag (changeEvent).
    setProperty("kvOwnsChildren", true);
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { setAccessibleDescription(name); });

    m_cb = new QComboBox(this);
    m_cb->setObjectName(QStringLiteral("cb"));
    m_cb->setEditable(editable);
    // Typed text is not added to the list on Enter; the list is changed by code such as
    // PushHistory.
    m_cb->setInsertPolicy(QComboBox::NoInsert);
    // With ten visible items a full history drops down without a scroll bar.
    m_cb->setMaxVisibleItems(kHistorySize);
    m_cb->setProperty("kvPicker", true);

    m_btn = new QToolButton(this);
    m_btn->setObjectName(QStringLiteral("btn"));
    m_btn->setIcon(style()->standardIcon(editable ? QStyle::SP_DirOpenIcon : QStyle::SP_FileDialogStart));
    m_btn->setToolTip(QStringLiteral("..."));
    connect(m_btn, &QToolButton::clicked, this, [this] { BrowseClicked(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
    // list in code does not run Choose.
    connect(m_cb, &QComboBox::activated, this, [this](int index) { ChooseReporting(m_cb->itemText(index)); });
    Layout();
}

QString TPickerPanel::Subkey() const
{
    // The owner window's name is read at each call, so a window renamed after construction still
    // gets its own section.
    return m_subkey.isEmpty() ? window()->objectName() : m_subkey;
}

QStringList TPickerPanel::History() const
{
    QStringList out;
    for (int i = 0; i < m_cb->count(); ++i)
        out.append(m_cb->itemText(i));
    return out;
}

void TPickerPanel::Deselect()
{
    if (QLineEdit* edit = m_cb->lineEdit()) {
        edit->deselect();
        edit->setCursorPosition(0);
    }
}

void TPickerPanel::Layout()
{
    const int w = width();
    // For a 200-pixel panel the combo box covers 0..179 and the button 178..199; below 20 pixels
    // the combo box width stays 0.
    m_cb->setGeometry(0, 0, std::max(w - 20, 0), kPanelHeight);
    m_btn->setGeometry(w - kButtonWidth, 0, kButtonWidth, kPanelHeight);
}

void TPickerPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Layout();
    emit OnResize();
    Deselect();
}

void TPickerPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The window colours the picker by its Tag; the combo box shows that colour as its data area.
    if (event->type() == QEvent::PaletteChange && palette().isBrushSet(QPalette::Active, QPalette::Window)) {
        const int tag = property("Tag").toInt();
        if (tag >= 1 && tag <= 3) {
            QPalette p = m_cb->palette();
            p.setColor(QPalette::Base, palette().color(QPalette::Window));
            m_cb->setPalette(p);
        }
    }
}

void TPickerPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The flag is cleared before FirstShow, so any later show does not load again.
    if (m_firstLoad) {
        m_firstLoad = false;
        FirstShow();
    }
}

void TPickerPanel::PushHistory(const QString& entry)
{
    // Silences every signal of the combo box for the removals, the insert and the new current
    // index.
    const QSignalBlocker block(m_cb);
    // Backwards, so a removal shifts only entries already checked; e.g. "A.txt" at index 3 goes
    // when "a.TXT" is pushed, and the new spelling goes in at 0.
    for (int i = m_cb->count() - 1; i >= 0; --i) {
        if (m_cb->itemText(i).compare(entry, Qt::CaseInsensitive) == 0)
            m_cb->removeItem(i);
    }
    m_cb->insertItem(0, entry);
    // With ten entries and a new distinct one the count is 11, and entry 10 is dropped.
    while (m_cb->count() > kHistorySize)
        m_cb->removeItem(m_cb->count() - 1);
    m_cb->setCurrentIndex(0);
    if (m_cb->isEditable())
        m_cb->setEditText(entry);
}

void TPickerPanel::WriteHistory(TKVIniFile& ini) const
{
    const QString section = Subkey();
    // All ten keys are written, so a history that shrank leaves no old entry in the file.
    for (int i = 0; i < kHistorySize; ++i) {
        ini.WriteString(section, QStringLiteral("fcb_") + objectName() + QString::number(i),
                        i < m_cb->count() ? m_cb->itemText(i) : QString());
    }
}

QStringList TPickerPanel::ReadHistory(const TKVIniFile& ini) const
{
    const QString section = Subkey();
    QStringList out;
    for (int i = 0; i < kHistorySize; ++i)
        out.append(
            ini.ReadString(section, QStringLiteral("fcb_") + objectName() + QString::number(i), QString()));
    return out;
}

void TPickerPanel::SetDefaultMap(const QString& path)
{
    // The argument is copied because replace changes its string in place; backslashes become
    // slashes before FolderPart.
    m_defaultMap = FolderPart(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

void TPickerPanel::ChooseReporting(const QString& text)
{
    try {
        Choose(text);
    } catch (const KvError& e) {
        ShowMessageBox(QStringLiteral("Error"), e.message());
    }
}

void TPickerPanel::SetValidColor(bool valid)
{
    const uint32_t color = valid ? 32768 : 255; // green, red

    m_textColor = color;
    QPalette p = m_cb->palette();
    p.setColor(QPalette::Text, ColorRefToQColor(color));
    p.setColor(QPalette::ButtonText, ColorRefToQColor(color));
    m_cb->setPalette(p);
    if (QLineEdit* edit = m_cb->lineEdit())
        edit->setPalette(p);
}
