#pragma once

class QWidget;
class TFormSettings;

// The controls a window keeps in its settings section, key = prefix + objectName, the first
// matching kind winning:
//   standalone QHeaderView     "HC_" name "_W" index  section widths
//   QCheckBox                  "CB_"                  checked
//   QRadioButton               "RB_"                  checked (not inside a TRadioGroup)
//   TRadioGroup                "RG_"                  item index
//   QLineEdit                  "ED_"                  text; never written in password mode
//   QSlider                    "TB_"                  position
//   QTabWidget                 "PC_"                  current index (a stored value out of range is ignored)
//   checkable QAbstractButton  "SB_"                  checked (tool and push buttons: the speed buttons)
// Controls without an objectName, with a Qt-internal name ("qt_..."), or inside a widget with
// the property "kvOwnsChildren" = true (a composite that stores its own) are skipped. A stored
// value that does not parse reads as the control's current value.
void LoadControls(QWidget* window, const TFormSettings& settings);
// Raises the settings store's KvError at the first failed write; the rest is not written.
void SaveControls(QWidget* window, const TFormSettings& settings);
