#pragma once
// A byte stream over a growing byte array (undo snapshots).

#include "CAppToolsBinStream.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>

class KORVO_KEL_EXPORT CAppToolsBin::Memory : public CAppToolsBin::Stream
{
public:
    explicit Memory(quint32 growthBytes = 4096);
    ~Memory() override;

    void RemoveAll() override;
    quint32 GetPosition() override { return m_nOffset; }
    quint32 GetLength() override { return static_cast<quint32>(m_data.size()); }
    // Beyond the length raises "Bad Position"; the length itself is allowed.
    void Seek(quint32 offset) override;
    quint32 _Read(void* destination, quint32 count) override;
    void _Write(const void* source, quint32 count) override;

private:
    QByteArray m_data;
    quint32 m_nOffset = 0;
    quint32 m_nGrowth;
    bool m_bHasStorage = false;
};
