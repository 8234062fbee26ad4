/*
 * Chooses a window's opening rectangle from its stored geometry and the desktop rectangle.
 */
#include "framework/DesktopPlacement.h"

QRect PlaceOnDesktop(const QRect& stored, const QRect& desktop)
{
    // Uses left plus width rather than QRect::right(), which is one less, so a window that exactly
    // fills the desktop counts as inside.
    const bool inside = stored.left() >= desktop.left() &&
                        stored.left() + stored.width() <= desktop.left() + desktop.width() &&
                        stored.top() >= desktop.top() &&
                        stored.top() + stored.height() <= desktop.top() + desktop.height();
    if (inside)
        return stored;
    return QRect(100, 100, desktop.width() - 200, desktop.height() - 200);
}
