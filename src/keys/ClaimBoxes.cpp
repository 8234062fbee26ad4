/*
 * Holds the checked and enabled state of the five claim boxes in two arrays indexed by the enum
 * value, applies the click rules, and renders the enabled-and-checked boxes as a flag string in
 * enum order.
 */
#include "keys/ClaimBoxes.h"

TClaimBoxes::TClaimBoxes()
{
    m_enabled.fill(true);
    // Norv starts checked and Click never clears it; the other boxes start unchecked.
    m_checked[Index(TClaim::Norv)] = true;
}

void TClaimBoxes::Click(TClaim c, bool checked)
{
    if (c == TClaim::Norv) {
        m_checked[Index(c)] = true;
        return;
    }
    m_checked[Index(c)] = checked;
    const TClaim exclusive[] = {TClaim::LoRaOTAA, TClaim::LoRaABPPool, TClaim::LoRaABPAuto};
    // Clearing a box or checking Sigfox changes no other box; checking one of the three LoRa boxes
    // clears the other two.
    if (!checked || c == TClaim::Sigfox)
        return;
    for (TClaim other : exclusive) {
        if (other != c)
            m_checked[Index(other)] = false;
    }
}

void TClaimBoxes::SetChecked(TClaim c, bool checked)
{
    m_checked[Index(c)] = checked;
}

void TClaimBoxes::Enable(const TKeyCounters& k)
{
    // LoRaABPAuto and Norv are not touched here and keep the enabled state from the constructor.
    m_enabled[Index(TClaim::LoRaABPPool)] = k.LoRaABPInUse < k.LoRaABPAlowed;
    m_enabled[Index(TClaim::LoRaOTAA)] = k.LoRaOTAAInUse < k.LoRaOTAAAlowed;
    m_enabled[Index(TClaim::Sigfox)] = k.SFXInUse < k.SFXAlowed;
}

QString TClaimBoxes::Flags() const
{
    QString flags;
    // Example: OTAA checked and enabled, Norv checked, the rest clear gives "00110".
    for (int i = 0; i < 5; ++i)
        flags += m_enabled[i] && m_checked[i] ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}
