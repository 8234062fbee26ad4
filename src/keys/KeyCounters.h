#pragma once

#include <cstdint>

// Counters of the account as the server reports them.
struct TKeyCounters
{
    int32_t SFXAlowed = 0, SFXInUse = 0;
    int32_t LoRaOTAAAlowed = 0, LoRaOTAAInUse = 0;
    int32_t LoRaABPAlowed = 0, LoRaABPInUse = 0;
    int32_t NorvAlowed = 0, NorvInUse = 0;
};
