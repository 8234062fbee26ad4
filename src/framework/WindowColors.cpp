/*
 * Holds the three data-area colours; they stay zero until SetDefaultTagColors copies in the
 * defaults.
 */
#include "framework/WindowColors.h"

#include "framework/Colors.h"

uint32_t TagColor1 = 0;
uint32_t TagColor2 = 0;
uint32_t TagColor3 = 0;

void SetDefaultTagColors()
{
    TagColor1 = kTagColor1Default;
    TagColor2 = kTagColor2Default;
    TagColor3 = kTagColor3Default;
}
