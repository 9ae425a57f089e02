// Reading an item store.

#include "CAppLoad.h"

#include "ItemStoreNames.h"

#include "wire/ByteReader.h"

#include <QFileInfo>

#include <cstring>
#include <type_traits>

namespace {

using korvo::wire::ByteReader;

// The record buffer starts at no less than this and only grows between records, so small records
// cause no further resizing.
constexpr size_t kRecordBufferLeast = 2048;
constexpr qsizetype kPoolBuckets = 2400;

// Tells the UTF-16 build from the 8-bit one at compile time; the pool of texts and the handling of
// a string without values depend on it.
constexpr bool kWide(size_t unitBytes)
{
    return unitBytes == 2;
}

} // namespace

// The elements go before the base class clears the record buffer, because their pData point into
// it.
template <typename Text> bool CAppLoadT<Text>::Reset()
{
    m_names.clear();
    m_elements.clear();
    m_pool.clear();
    return CAppAdoT<Text>::Reset();
}

template <typename Text> bool CAppLoadT<Text>::Fail()
{
    this->m_bOk = 0;
    return false;
}

// One file object serves both files in turn: the dictionary is read whole and closed before the
// record file opens, since Open refuses while a file is open. The ok flag is set last, so every
// earlier exit leaves the reader not ok.
template <typename Text>
bool CAppLoadT<Text>::OpenFiles(const QString& dictionaryFile, const QString& recordFile,
                                bool dictionaryMustExist)
{
    Reset();
    m_bEndOfFile = 0;
    m_dwA = m_dwB = m_dwName = 0;
    if (dictionaryMustExist && !QFileInfo::exists(dictionaryFile))
        return false;
    // Within this template the call reaches the base file's Open; the Open functions of CAppLoad
    // and CAppLoad8 are declared further down and are not virtual.
    if (!this->Open(dictionaryFile, false))
        return false;
    if (!ReadDictionary()) {
        Reset();
        return false;
    }
    this->Close();
    if (!this->Open(recordFile, false)) {
        Reset();
        return false;
    }
    if constexpr (kWide(Text::kUnitBytes))
        m_pool.reserve(kPoolBuckets);
    this->m_bOk = 1;
    return true;
}

// Fills both directions of the dictionary: text to number for looking up keys, number to text for
// record names. The file must be a whole number of fixed-size records; an empty one is accepted
// and gives no names.
template <typename Text> bool CAppLoadT<Text>::ReadDictionary()
{
    const int64_t length = this->Remaining();
    if (length % int64_t(Text::kDictionaryRecord) != 0)
        return false;
    const int64_t count = length / int64_t(Text::kDictionaryRecord);
    // One slot more than there are records, because the writer numbers names from 1. With 3
    // records the numbers 0 to 3 are accepted and 4 fails, which also bounds the index used below.
    m_names.resize(qsizetype(count + 1));
    uint8_t record[Text::kDictionaryRecord];
    for (;;) {
        const int64_t read = this->Read(record, int64_t(sizeof record));
        if (read == 0)
            return true;
        if (read != int64_t(sizeof record))
            return false;
        ByteReader reader(record, sizeof record);
        const uint32_t number = reader.u32le();
        if (number >= uint64_t(count) + 1)
            return false;
        // A name without its NUL ends with its field.
        size_t units = Text::kNameUnits;
        itemstore::TerminatedUnits<Text>(reader.current(), Text::kNameUnits, units);
        const String name = Text::Decode(reader.current(), units);
        // When a text occurs twice, the later number replaces the earlier one.
        this->m_dictionary.insert(name, number);
        m_names[qsizetype(number)] = name;
    }
}

// Works only while the store is ok. Reaching the end of the file clears that flag, so a second
// pass needs the store opened again.
template <typename Text> bool CAppLoadT<Text>::ReadFirstRecord()
{
    if (!this->IsOk())
        return false;
    this->Rewind();
    return ReadNextRecord();
}

// Reads the 4-byte length, then that many bytes in one go, then splits them into header and
// elements. No bytes at all where a length should start is the normal end; 1 to 3 bytes are a
// format error.
template <typename Text> bool CAppLoadT<Text>::ReadNextRecord()
{
    if (!this->IsOk())
        return false;
    // Emptied before the buffer is refilled or resized, since the old elements point into it.
    m_elements.clear();
    m_dwA = m_dwB = m_dwName = 0;
    uint8_t lengthBytes[4];
    const int64_t read = this->Read(lengthBytes, 4);
    if (this->m_record.size() < kRecordBufferLeast)
        this->m_record.resize(kRecordBufferLeast);
    if (read == 0) {
        // The end clears the ok flag too, so the getters stop finding elements; IsEndOfFile()
        // tells this case from a damaged store.
        this->m_bOk = 0;
        m_bEndOfFile = 1;
        return false;
    }
    if (read != 4)
        return Fail();
    const uint32_t length = ByteReader(lengthBytes, 4).u32le();
    // A length past the bytes left fails before the buffer grows for it.
    if (length < this->kRecordHeader - 4 || int64_t(length) > this->Remaining())
        return Fail();
    if (this->m_record.size() < length)
        this->m_record.resize(length);
    if (this->Read(this->m_record.data(), length) != int64_t(length))
        return Fail();
    ByteReader header(this->m_record.data(), length);
    m_dwA = header.u32le();
    m_dwB = header.u32le();
    m_dwName = header.u32le();
    return ReadElements(length);
}

// Walks the elements behind the 12 header bytes; they must fill the record exactly. A length of 28
// holds one 4-byte value: 12 for the record header, 12 for the element header and 4 of data.
template <typename Text> bool CAppLoadT<Text>::ReadElements(size_t length)
{
    ByteReader reader(this->m_record.data(), length);
    reader.skip(this->kRecordHeader - 4);
    while (reader.remaining() > 0) {
        ST_ELEMENT element;
        element.dwLength = reader.u32le();
        element.dwCount = reader.u32le();
        element.dwKey = reader.u32le();
        element.pData = reader.current();
        if (reader.failed() || !reader.skip(element.dwLength))
            return Fail();
        // A key that occurs twice in a record keeps its last element. Elements stored before a
        // later one fails stay in the table, but FindElement hides them once the ok flag is clear.
        m_elements.insert(element.dwKey, element);
    }
    return true;
}

// A number outside the dictionary is no error here and gives an empty name. The range check also
// covers a reader whose name table is empty.
template <typename Text> void CAppLoadT<Text>::GetRecordName(String& name) const
{
    name = m_dwName < uint32_t(m_names.size()) ? m_names.at(qsizetype(m_dwName)) : String();
}

// Goes from text to dictionary number to element, so a key unknown to the dictionary and one
// absent from this record both give null. The pointer leads into the element table and is void
// after the next read or Reset.
template <typename Text> auto CAppLoadT<Text>::FindElement(const String& key) const -> const ST_ELEMENT*
{
    if (!this->IsOk())
        return nullptr;
    const auto number = this->m_dictionary.constFind(key);
    if (number == this->m_dictionary.cend())
        return nullptr;
    const auto element = m_elements.constFind(number.value());
    return element == m_elements.cend() ? nullptr : &element.value();
}

template <typename Text> bool CAppLoadT<Text>::GetData(const String& key, void* destination, size_t size)
{
    const ST_ELEMENT* element = FindElement(key);
    if (!element || element->dwCount == 0)
        return true;
    // Multiplied in 64 bits: 4 x 0x40000001 would wrap to 4 in 32 bits and pass for a single
    // value.
    if (uint64_t(size) * element->dwCount != element->dwLength)
        return Fail();
    std::memcpy(destination, element->pData, size);
    return true;
}

template <typename Text> bool CAppLoadT<Text>::GetDWord(const String& key, uint32_t& value)
{
    uint8_t bytes[4];
    const ST_ELEMENT* element = FindElement(key);
    // Tested here as well because GetData answers true without filling the bytes when there is no
    // value, and they would then be decoded unset.
    if (!element || element->dwCount == 0)
        return true;
    if (!GetData(key, bytes, sizeof bytes))
        return false;
    value = ByteReader(bytes, sizeof bytes).u32le();
    return true;
}

template <typename Text> bool CAppLoadT<Text>::GetLong(const String& key, int32_t& value)
{
    // Starts from the caller's value, so a missing key hands the same value back.
    uint32_t word = uint32_t(value);
    if (!GetDWord(key, word))
        return false;
    value = int32_t(word);
    return true;
}

template <typename Text> bool CAppLoadT<Text>::GetDWordArray(const String& key, QList<uint32_t>& words)
{
    const ST_ELEMENT* element = FindElement(key);
    if (!element || element->dwCount == 0)
        return true;
    // This match also bounds the resize below: the count cannot exceed a quarter of the data bytes
    // held in the record.
    if (uint64_t(4) * element->dwCount != element->dwLength)
        return Fail();
    ByteReader reader(element->pData, element->dwLength);
    words.resize(qsizetype(element->dwCount));
    for (uint32_t& word : words)
        word = reader.u32le();
    return true;
}

// Takes dwCount texts laid end to end, each closed by a NUL that must lie within the data. In the
// 8-bit build "ab" and "c" take 5 bytes: the offset goes from 0 to 3 to 5.
template <typename Text> bool CAppLoadT<Text>::ReadTexts(const ST_ELEMENT& element, QList<String>& texts)
{
    size_t offset = 0;
    for (uint32_t text = 0; text < element.dwCount; ++text) {
        size_t units = 0;
        const size_t unitsLeft = (element.dwLength - offset) / Text::kUnitBytes;
        if (!itemstore::TerminatedUnits<Text>(element.pData + offset, unitsLeft, units))
            return Fail();
        texts.append(Text::Decode(element.pData + offset, units));
        offset += (units + 1) * Text::kUnitBytes;
    }
    return true;
}

template <typename Text> bool CAppLoadT<Text>::GetTexts(const String& key, QList<String>& texts, bool append)
{
    const ST_ELEMENT* element = FindElement(key);
    if (!element || element->dwCount == 0)
        return true;
    // Collected apart from the target, so a text without its NUL fails the store but leaves the
    // caller's list untouched.
    QList<String> read;
    if (!ReadTexts(*element, read))
        return false;
    if (append)
        texts.append(read);
    else
        texts = std::move(read);
    return true;
}

template <typename Text> bool CAppLoadT<Text>::GetStringArray(const String& key, QList<String>& texts)
{
    return GetTexts(key, texts, false);
}

template <typename Text> bool CAppLoadT<Text>::GetStringList(const String& key, QList<String>& texts)
{
    return GetTexts(key, texts, true);
}

// Takes the first text of the element and ignores further ones.
template <typename Text> bool CAppLoadT<Text>::GetString(const String& key, String& text)
{
    const ST_ELEMENT* element = FindElement(key);
    if (!element)
        return true;
    constexpr bool wide = kWide(Text::kUnitBytes);
    if (element->dwCount == 0) {
        // The 8-bit build leaves its target as it was.
        if constexpr (wide)
            text.clear();
        return true;
    }
    size_t units = 0;
    if (!itemstore::TerminatedUnits<Text>(element->pData, element->dwLength / Text::kUnitBytes, units))
        return Fail();
    if (units == 0) {
        text.clear();
        return true;
    }
    const String read = Text::Decode(element->pData, units);
    if constexpr (wide) {
        // Equal texts of a store share one QString buffer through the pool, which lasts across
        // records until Reset. Empty texts have returned before this point and are not pooled.
        auto pooled = m_pool.constFind(read);
        if (pooled == m_pool.cend())
            pooled = m_pool.insert(read, read);
        text = pooled.value();
    } else {
        text = read;
    }
    return true;
}

template class CAppLoadT<itemstore::WideText>;
template class CAppLoadT<itemstore::AnsiText>;

bool CAppLoad::Open(const QString& base, int a, int b)
{
    using namespace itemstore;
    const QString folder = StoreFolder();
    return OpenFiles(StoreFileName(folder, base, a, b, kDictionaryExtension),
                     StoreFileName(folder, base, a, b, kRecordExtension), true);
}

// Only works out and keeps the two names; call it before Open, which uses them as they stand.
void CAppLoad8::SetFileNames(const QString& base)
{
    using namespace itemstore;
    const QString folder = StoreFolderAnsi(m_nFolderParameter);
    m_strRecordFile = StoreFileName(folder, base, kRecordExtension);
    m_strDictionaryFile = StoreFileName(folder, base, kDictionaryExtension);
}

void CAppLoad8::SetFileNames(const QString& base, int a, int b)
{
    using namespace itemstore;
    const QString folder = StoreFolderAnsi(m_nFolderParameter);
    m_strRecordFile = StoreFileName(folder, base, a, b, kRecordExtension);
    m_strDictionaryFile = StoreFileName(folder, base, a, b, kDictionaryExtension);
}

bool CAppLoad8::Open()
{
    return OpenFiles(m_strDictionaryFile, m_strRecordFile, false);
}
