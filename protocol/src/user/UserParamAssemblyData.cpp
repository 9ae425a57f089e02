#include "UserParamAssembly.h"

// Measures the assembly from its members' declared sizes; members without
// a size of their own make the size unknown.
int CUserParamAssembly::BuildData(QByteArray& bits, int mode, quint32& sizeInBits, CAppParam* device,
                                  CAppParam* proxy, CAppParamGroup* connection, quint32 windowStart,
                                  int configuration, int& counter)
{
    Q_UNUSED(bits);
    Q_UNUSED(device);
    Q_UNUSED(proxy);
    Q_UNUSED(connection);
    Q_UNUSED(windowStart);
    Q_UNUSED(configuration);
    Q_UNUSED(counter);
    if (mode != 0)
        return 0;
    quint64 total = 0;
    for (quint32 size : m_dwMemberSizeArray) {
        if (size == 0)
            return 0;
        total += size;
    }
    total = (total + 7) / 8 * 8;
    if (total > 0xFFFFFFFFu)
        return 0;
    sizeInBits = static_cast<quint32>(total);
    return 1;
}
