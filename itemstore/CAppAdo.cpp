// The shared state of the item store's reader and writer.

#include "CAppAdo.h"

template <typename Text> bool CAppAdoT<Text>::Reset()
{
    Discard();
    m_dictionary.clear();
    m_bOk = 0;
    m_record.clear();
    return true;
}

template class CAppAdoT<itemstore::WideText>;
template class CAppAdoT<itemstore::AnsiText>;
