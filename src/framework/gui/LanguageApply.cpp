/*
 * Connects the language file to the windows through one key per named control,
 * "<window>.<control>". WindowTextLines builds a line per control of every window for writing the
 * file; ApplyLanguageFile reads the file's texts and sets them back on the matching controls.
 * ControlLine and ApplyToControl test the control kinds in the same order with the same escaping,
 * so a line written for a control is read back into the same texts.
 */
#include "framework/gui/LanguageApply.h"

#include "framework/LanguageFile.h"
#include "framework/LanguageText.h"
#include "framework/gui/ControlWalk.h"
#include "framework/gui/KVForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// The tab widget whose page w is, with the page's index.
QTabWidget* TabOf(QWidget* w, int& index)
{
    // A tab page's parent is the tab widget's inner QStackedWidget, whose parent is the
    // QTabWidget; any other widget gives index -1 and null.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(w) : -1;
    return index >= 0 ? tabs : nullptr;
}

QStringList HeaderTexts(const QHeaderView* header)
{
    QStringList texts;
    // Header texts come from the model's DisplayRole in section order.
    for (int i = 0; i < header->count(); ++i)
        texts.append(header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString());
    return texts;
}

QStringList ComboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// The line of one control, or "" for a control without texts of the file's kinds.
QString ControlLine(const QString& key, QWidget* w)
{
    // TabOf fills page when w is a tab page.
    int page = -1;
    QString caption, hint;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        // A label or button gives its text as caption and its tool tip as hint.
        caption = qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text()
                                           : static_cast<QAbstractButton*>(w)->text();
        hint = w->toolTip();
    } else if (QTabWidget* tabs = TabOf(w, page)) {
        caption = tabs->tabText(page);
        hint = tabs->tabToolTip(page);
    } else if (qobject_cast<QLineEdit*>(w)) {
        hint = w->toolTip();
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Items are escaped too, so an item holding "|" or "%" survives the file.
        QStringList items = ComboItems(combo);
        for (QString& item : items)
            item = EscapeWindowText(item);
        // An editable combo box writes only its hint, matching ApplyToControl, which keeps its
        // items.
        if (!combo->isEditable())
            caption = JoinListText(items);
        hint = w->toolTip();
        return caption.isEmpty() && hint.isEmpty() ? QString() : WindowTextLine(key, caption, hint, false);
    } else if (QHeaderView* header = StandaloneHeader(w)) {
        // A standalone header always gives a line, quoted as a whole with no hint part.
        return key + QLatin1Char('=') + QuoteText(EscapeWindowText(JoinListText(HeaderTexts(header))));
    } else {
        return QString();
    }
    // A control with neither caption nor hint gives no line.
    return caption.isEmpty() && hint.isEmpty() ? QString() : WindowTextLine(key, caption, hint);
}

void ApplyToControl(QWidget* w, const QString& value)
{
    // The line's value is split into caption and hint, and each is unescaped.
    const TWindowTextParts parts = SplitWindowText(value);
    const QString caption = UnescapeWindowText(parts.caption);
    const QString hint = UnescapeWindowText(parts.hint);
    int page = -1;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
        // An empty caption or hint in the file leaves the control's own text as it is.
        if (!caption.isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                label->setText(caption);
            else
                static_cast<QAbstractButton*>(w)->setText(caption);
        }
        if (!hint.isEmpty())
            w->setToolTip(hint);
    } else if (QTabWidget* tabs = TabOf(w, page)) {
        if (!caption.isEmpty())
            tabs->setTabText(page, caption);
        if (!hint.isEmpty())
            tabs->setTabToolTip(page, hint);
    } else if (qobject_cast<QLineEdit*>(w)) {
        if (!hint.isEmpty())
            w->setToolTip(hint);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Only a drop-down list's items are in the file: an editable combo box keeps its own.
        if (!combo->isEditable()) {
            // The selection is kept by index with signals blocked, so no change signal fires while
            // items are replaced; index 3 with two new items becomes -1.
            const int index = combo->currentIndex();
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(SplitListText(caption));
            combo->setCurrentIndex(index < combo->count() ? index : -1);
        }
        if (!hint.isEmpty())
            w->setToolTip(hint);
    } else if (QHeaderView* header = StandaloneHeader(w)) {
        // The whole right-hand side holds the sections; they are unescaped as they were escaped.
        const QStringList pieces = DequoteText(value.trimmed()).split(QLatin1Char('~'));
        // Only as many sections as both sides have are set: "A~B~" for a two-section header gives
        // A, B and an empty third piece the loop never reaches.
        for (int k = 0; k < header->count() && k < pieces.size(); ++k)
            header->model()->setHeaderData(k, header->orientation(), UnescapeWindowText(pieces[k].trimmed()),
                                           Qt::DisplayRole);
    }
}

} // namespace

QStringList WindowTextLines()
{
    QStringList lines;
    // Windows in creation order, each control in the order WindowControls gives.
    for (TKVForm* form : TKVForm::Forms()) {
        for (QWidget* w : WindowControls(form)) {
            const QString line = ControlLine(form->objectName() + QLatin1Char('.') + w->objectName(), w);
            if (!line.isEmpty())
                lines.append(line);
        }
    }
    return lines;
}

void InstallLanguageWindowTexts()
{
    SetWindowTextSource(&WindowTextLines);
}

void ApplyLanguageFile()
{
    const QHash<QString, QString> texts = ReadWindowTexts();
    // A file without window texts changes nothing.
    if (texts.isEmpty())
        return;
    for (TKVForm* form : TKVForm::Forms()) {
        for (QWidget* w : WindowControls(form)) {
            // The key has the form WindowTextLines writes.
            const auto it = texts.constFind(form->objectName() + QLatin1Char('.') + w->objectName());
            if (it != texts.constEnd())
                ApplyToControl(w, it.value());
        }
    }
}
