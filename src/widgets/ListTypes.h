#pragma once

#include <QChar>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

class TKVListBox;

// Sort direction of a multi-column list. sdDefault only means "keep the direction" in Sort().
enum class TSortDir
{
    sdDefault,
    sdUp,
    sdDown,
    sdNone
};

// Paints the next cell of a row: text, alignment ('R' right, anything else left), text and
// background colour as 00BBGGRR. The colour value 1 stands for the row's own colour.
using TDrawNextField = std::function<void(const QString& aStr, QChar aAlign, uint32_t aFC, uint32_t aBC)>;
// Hands over the sort key of the column asked for.
using TSortNextField = std::function<void(const QString& aStr)>;

// The owner's cell-text callback. aInx is the row being painted, -1 while GetColumnText collects,
// and equal to aDataInx while texts are collected for sorting and filtering. The owner calls
// DrawNextField exactly once for the cell of data item aDataInx, column aColumn; a cell it does
// not draw is skipped and the following cells move one column to the left.
using TOnDrawField = std::function<void(TKVListBox* Sender, int aInx, int aDataInx, int aColumn,
                                        const TDrawNextField& DrawNextField)>;
// Optional sort-key callback (aInx is the data index); when set, keys come from it instead of the
// cell texts.
using TOnSortField =
    std::function<void(TKVListBox* Sender, int aInx, int aColumn, const TSortNextField& SortNextField)>;

// Row -> data index.
using TIntArr = QList<int32_t>;

// The colour value that stands for the row's own colour (normal or selected).
inline constexpr uint32_t kRowColor = 1;

// A row mouse event after its cell hit test: aX, aY relative to the cell's top-left corner; aRect
// is the cell (viewport coordinates of the inner list).
struct TLBMouseEvent
{
    Qt::MouseButton Button = Qt::NoButton; // NoButton for a move
    Qt::KeyboardModifiers Shift;
    int aX = 0;
    int aY = 0;
    int aRow = -1;
    int aCol = -1;
    int aDataInx = -1;
    QRect aRect;
};
Q_DECLARE_METATYPE(TLBMouseEvent)
