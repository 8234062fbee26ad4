#pragma once

#include <QStringList>

// The window side of the language file (framework/LanguageFile.h). The texts of a window's named
// controls (ControlWalk.h), the first matching kind winning:
//   QLabel, QAbstractButton      caption = text, hint = toolTip
//   page of a QTabWidget         caption = tab text, hint = tab tool tip
//   QLineEdit                    hint = toolTip (no caption)
//   QComboBox                    caption = items each followed by "~" when not editable; hint = toolTip
//   standalone QHeaderView       the section texts each followed by "~"
// Keys are <window objectName>.<control objectName>.

// Every window's texts as lines K="C"|"H", in window and component order; window thread only.
QStringList WindowTextLines();

// Makes WriteLanguageFile include WindowTextLines(); main calls it once before start-up.
void InstallLanguageWindowTexts();

// The main window's first show: the window texts of the file applied to every TKVForm.
void ApplyLanguageFile();
