#pragma once

#include <cstdint>

// The three colours of the windows' data areas, as 00BBGGRR values. Set by library start-up.
extern uint32_t TagColor1;
extern uint32_t TagColor2;
extern uint32_t TagColor3;

void SetDefaultTagColors();
