#pragma once

#include "keys/KeyCounters.h"

#include <QString>
#include <array>

// The five claim boxes of the keys tool, in the order of the GetKeys claim flags.
enum class TClaim
{
    Sigfox,
    LoRaABPPool,
    LoRaOTAA,
    Norv,
    LoRaABPAuto,
};

// What the claim boxes hold and which are enabled: the Norv box cannot be cleared; OTAA,
// ABP-pool and ABP-auto exclude each other; Sigfox is independent. The window binds its check
// boxes to this object.
class TClaimBoxes
{
public:
    TClaimBoxes();

    bool Checked(TClaim c) const { return m_checked[Index(c)]; }
    bool Enabled(TClaim c) const { return m_enabled[Index(c)]; }

    // A click that leaves the box with checked (the window's state after the click).
    void Click(TClaim c, bool checked);
    // Sets a box without the click rules (restoring settings, initialisation).
    void SetChecked(TClaim c, bool checked);

    // Enables the Sigfox, OTAA and ABP-pool boxes exactly while the account has some left.
    void Enable(const TKeyCounters& counters);

    // Five "0"/"1": a box counts when it is enabled and checked.
    QString Flags() const;

private:
    static int Index(TClaim c) { return static_cast<int>(c); }

    std::array<bool, 5> m_checked{};
    std::array<bool, 5> m_enabled{};
};
