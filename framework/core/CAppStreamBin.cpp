/*
 * Holds one process-wide flag that keeps its value until the next NonUnicode call.
 */
#include "CAppStreamBin.h"

bool CAppStreamBin::m_bNonUnicode = false;

void CAppStreamBin::NonUnicode(int on)
{
    m_bNonUnicode = on != 0;
}

bool CAppStreamBin::IsNonUnicode()
{
    return m_bNonUnicode;
}
