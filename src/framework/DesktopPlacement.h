#pragma once

#include <QRect>

// Where a window with the stored geometry opens: as stored when it lies wholly inside the desktop
// (all screens together), else at 100,100 with the desktop's size less 200 each way - so a window
// last placed on a screen that is gone comes back where it can be seen.
QRect PlaceOnDesktop(const QRect& stored, const QRect& desktop);
