#pragma once
// The record that packs parameter values bit by bit into a byte block and
// unpacks them, least significant bit first.

#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>

class CAppResources;
class CAppVariant;

class KORVO_KEL_EXPORT CAppDataRecord
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppDataRecord)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

public:
    explicit CAppDataRecord(int load = 1);
    virtual ~CAppDataRecord();

    // Sets the mode and goes back to bit 0.
    void SetModeLoad(int load);
    int IsModeLoad() const { return m_bLoad ? 1 : 0; }
    unsigned GetSize() const { return static_cast<unsigned>(m_data.size()); }
    // Advances the bit offset without touching the data (reserved bits).
    void Shift(unsigned bitCount) { m_dwBitOffset += bitCount; }

    // Replace the block by a copy, or copy it out; a buffer shorter than
    // the block raises "GetData Error".
    void SetData(const QByteArray& bytes);
    void SetData(const char* bytes, int length);
    void GetData(QByteArray& bytes) const;
    void GetData(char* bytes, int length) const;

    // Moves one value of the bit count at the bit offset and advances it:
    // saving puts the value's low bits into the block (byte order reversed
    // first with swap, for 16, 24 and 32 bits), loading takes them out. A
    // value wider than 32 bits, or a block too short to load from, raises
    // "Size Error".
    void Do(CAppVariant& value, unsigned bitCount, int swap);
    // The same for the first bits of a byte array (swap has no effect).
    void Do(QByteArray& bytes, unsigned bitCount, int swap);

    // Copies bitCount bits from the source's bit to the destination's bit,
    // bits counted from the least significant bit of byte 0; every other
    // bit of the destination keeps its value.
    static void CopyData(char* destination, const char* source, unsigned destinationBit, unsigned sourceBit,
                         unsigned bitCount);
    // Reverses the low 2, 3 or 4 bytes for 16, 24 or 32 bits; any other
    // count gives the value unchanged.
    static quint32 SwabData(quint32 value, unsigned bitCount);

private:
    QByteArray m_data;
    bool m_bLoad;
    quint32 m_dwBitOffset = 0;
};
