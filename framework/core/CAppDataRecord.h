#pragma once
// The record that packs parameter values bit by bit into a byte block and
// unpacks them. This first form holds the block, the mode and the bit
// offset, and lets reserved bits be skipped.

#include "KORVO_Kel_export.h"

#include <QByteArray>

class KORVO_KEL_EXPORT CAppDataRecord {
public:
    explicit CAppDataRecord(int load = 1);
    virtual ~CAppDataRecord();

    // Sets the mode and goes back to bit 0.
    void SetModeLoad(int load);
    int IsModeLoad() const { return m_bLoad ? 1 : 0; }
    unsigned GetSize() const { return static_cast<unsigned>(m_data.size()); }
    // Advances the bit offset without touching the data (reserved bits).
    void Shift(unsigned bitCount) { m_dwBitOffset += bitCount; }

private:
    QByteArray m_data;
    bool m_bLoad;
    quint32 m_dwBitOffset = 0;
};
