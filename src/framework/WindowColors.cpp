#include "framework/WindowColors.h"

uint32_t TagColor1 = 0;
uint32_t TagColor2 = 0;
uint32_t TagColor3 = 0;

void SetDefaultTagColors()
{
    TagColor1 = 15389113; // red 185, green 209, blue 234
    TagColor2 = 13693168; // red 240, green 240, blue 208
    TagColor3 = 15918295; // red 215, green 228, blue 242
}
