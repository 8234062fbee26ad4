/*
 * Gives an integer argument's value as %u and %x read it.
 */
#include "framework/FormatArg.h"

uint64_t TFormatArg::asUnsigned() const
{
    if (m_unsigned || m_wide)
        return static_cast<uint64_t>(m_integer);
    // A 32-bit signed -1 becomes 4294967295, not 64-bit wraparound.
    return static_cast<uint32_t>(static_cast<int32_t>(m_integer));
}
