#pragma once
// What the reader and the writer of an item store share: the ok flag, the
// buffer of the current record and the dictionary of names (record names
// and element keys) by number. Built for UTF-16 texts (CAppAdo) and for
// 8-bit texts (the item browser's reader).

#include "CAppFile.h"
#include "ItemStoreText.h"

#include <QHash>

#include <cstdint>
#include <vector>

template <typename Text> class CAppAdoT : public CAppFile
{
public:
    using String = typename Text::String;

    // One element of the current record: its data lie in the record buffer
    // and stay valid until the next record is read.
    struct ST_ELEMENT
    {
        uint32_t dwLength = 0; // data bytes
        uint32_t dwCount = 0;  // values
        uint32_t dwKey = 0;    // dictionary number of the key
        const uint8_t* pData = nullptr;
    };

    // Record header: L, a, b and the record name's number; element header:
    // n, value count and key number.
    static constexpr size_t kRecordHeader = 16;
    static constexpr size_t kElementHeader = 12;

    // Closes the file, empties the dictionary and the record buffer and
    // clears the ok flag.
    virtual bool Reset();
    bool IsOk() const { return m_bOk != 0; }

protected:
    int32_t m_bOk = 0;
    std::vector<uint8_t> m_record;
    QHash<String, uint32_t> m_dictionary;
};

using CAppAdo = CAppAdoT<itemstore::WideText>;

extern template class CAppAdoT<itemstore::WideText>;
extern template class CAppAdoT<itemstore::AnsiText>;
