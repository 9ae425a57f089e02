#pragma once
// The "I/O Data Placement in Memory" block of the channel listing: where
// the input and output data of every device's connections lie in the
// module's images, each device and connection on an aligned offset, the
// offsets running on across devices.

#include <QString>

#include <vector>

class CAppParamGroup;
class CBaseLstFile;

struct ST_PLACEMENT_ENTRY
{
    quint32 m_dwInputSize = 0;
    quint32 m_dwOutputSize = 0;
    quint32 m_dwInputOffset = 0;
    quint32 m_dwOutputOffset = 0;
    QString m_strName;
};

class CIoDataPlacement
{
public:
    CIoDataPlacement(CAppParamGroup* root, CBaseLstFile* file);
    void Write();

private:
    void WriteDevice(CAppParamGroup* device);
    void CollectDevice(CAppParamGroup* device);
    void CollectConnections(CAppParamGroup* node);
    void WriteRow(const QString& name, quint32 offset, quint32 size);

    CAppParamGroup* m_pRoot;
    CBaseLstFile* m_pFile;
    quint32 m_dwInputOffset = 0;
    quint32 m_dwOutputOffset = 0;
    std::vector<ST_PLACEMENT_ENTRY> m_entries;
};
