/*
 * Sets a record's mode; any nonzero value means load, and SetModeLoad also rewinds.
 */
#include "CAppDataRecord.h"

CAppDataRecord::CAppDataRecord(int load)
    : m_bLoad(load != 0)
{
}

CAppDataRecord::~CAppDataRecord() = default;

void CAppDataRecord::SetModeLoad(int load)
{
    m_bLoad = load != 0;
    m_dwBitOffset = 0;
}
