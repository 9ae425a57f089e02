#pragma once
// The channel record the console hands the protocol library before a
// channel opens: which board, type, channel and protocol, with which
// options, the board's address and hardware record, and the two console
// functions the library reports back through.

#include "KorvoProtocol.h"

class CHardwareCustom;

struct ChannelRecordSource
{
    quint32 board = 0;
    quint32 boardType = 0;
    quint32 channel = 0;
    quint16 protocol = 0; // sign-extended into the record
    quint32 expertMode = 0;
    quint32 development = 0;
    quint8* address = nullptr; // the board's 4 bytes, kept by the workspace
    quint8 dataAlignment = 2;
    PFN_SET_IP_ADDRESS onAddress = nullptr;
    PFN_SET_STATUS onStatus = nullptr;
};

// Fills every byte of the record; the hardware record is looked up by the
// board type (null when the customisation files define none).
void FillConfigInfo(ST_CONFIG_INFO& info, const ChannelRecordSource& source, const CHardwareCustom& hardware);
