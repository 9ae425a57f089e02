// Filling the channel record.

#include "ChannelConfigInfo.h"

#include "CHardwareCustom.h"

#include <cstring>

// Zeroes the whole record, padding included, and then fills it from the source. Address and
// callbacks are stored as pointers, so the address bytes must outlive the record's use.
void FillConfigInfo(ST_CONFIG_INFO& info, const ChannelRecordSource& source, const CHardwareCustom& hardware)
{
    std::memset(&info, 0, sizeof(info));
    info.dwSize = kConfigInfoSize;
    info.dwBoard = source.board;
    info.dwBoardType = source.boardType;
    info.dwChannel = source.channel;
    // The signed cast makes 0xFFFE go in as -2.
    info.dwProtocol = static_cast<qint16>(source.protocol);
    info.dwReserved = 0;
    info.dwExpertMode = source.expertMode;
    info.dwDevelopment = source.development;
    info.wReserved = 0;
    info.wVersion = kConfigInfoVersion;
    info.pbyIPAddress = source.address;
    info.pfnSetIPAddress = source.onAddress;
    info.pfnSetStatus = source.onStatus;
    info.dwConversion = 0;
    info.byDataAlignment = source.dataAlignment;
    info.dwOption = 0;
    // The lookup takes 16 bits; unchecked, type 0x10000 would be cut to 0 and could match a wrong
    // record.
    info.pHardwareCustom =
        source.boardType <= 0xFFFFu ? hardware.Find(static_cast<quint16>(source.boardType)) : nullptr;
}
