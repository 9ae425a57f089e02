// Writing an item store.

#include "CAppSave.h"

#include "ItemStoreNames.h"

#include "wire/ByteWriter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using itemstore::WideText;
using korvo::wire::ByteWriter;

// A file as it was before a save: absent, or its bytes.
struct PreviousFile
{
    // False makes a rollback delete the new file instead of restoring bytes.
    bool existed = false;
    QByteArray bytes;
};

// Nothing when the file is there but cannot be read.
std::optional<PreviousFile> previousFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return PreviousFile{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return PreviousFile{true, file.readAll()};
}

// The file is replaced only at commit, so a failed open or a short write leaves the old content in
// place.
bool writeWhole(const QString& fileName, const void* bytes, qint64 size)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(static_cast<const char*>(bytes), size) == size &&
           file.commit();
}

} // namespace

// The failure sticks: each later Put or WriteRecord also answers false, and Close then discards
// the file instead of committing it.
bool CAppSave::Fail()
{
    m_bOk = 0;
    return false;
}

bool CAppSave::Open(const QString& base, int a, int b)
{
    using namespace itemstore;
    // Drops a record file still being written, which would otherwise make the base Open refuse.
    Reset();
    m_nRecordCounter = 1;
    // Numbering starts at 1 because NumberOf returns 0 for a name it refuses.
    m_nNextName = 1;
    const QString folder = StoreFolder();
    m_strDictionaryFile = StoreFileName(folder, base, a, b, kDictionaryExtension);
    if (!CAppFile::Open(StoreFileName(folder, base, a, b, kRecordExtension), true))
        return false;
    m_bOk = 1;
    return true;
}

// Record names and element keys share one numbering. A known name gets its number back; a new one
// takes the next.
uint32_t CAppSave::NumberOf(const QString& name)
{
    const auto found = m_dictionary.constFind(name);
    if (found != m_dictionary.cend())
        return found.value();
    // The name must leave room for a NUL in its fixed field, so the longest allowed is kNameUnits
    // - 1 units. A NUL inside would end the name early when read back.
    if (WideText::Units(name) >= WideText::kNameUnits || name.contains(QChar(0)))
        return 0;
    m_dictionary.insert(name, m_nNextName);
    return m_nNextName++;
}

// Returns an offset and not a pointer, because the next element may move the buffer. For a first
// element of 4 bytes the buffer grows from 0 to 16 to 32, and the data start at 28.
size_t CAppSave::AllocElement(uint32_t key, uint32_t count, size_t size)
{
    // The first element leaves room for the record's header.
    if (m_record.empty())
        m_record.resize(kRecordHeader);
    const size_t at = m_record.size();
    m_record.resize(at + kElementHeader + size);
    ByteWriter header(m_record.data() + at, kElementHeader);
    header.u32le(uint32_t(size));
    header.u32le(count);
    header.u32le(key);
    return at + kElementHeader;
}

bool CAppSave::PutData(const QString& key, const void* bytes, uint32_t length)
{
    const uint32_t number = IsOk() ? NumberOf(key) : 0;
    if (number == 0)
        return Fail();
    const size_t at = AllocElement(number, 1, length);
    // With length 0 the source is not touched, and an element without data is stored.
    if (length != 0)
        std::copy_n(static_cast<const uint8_t*>(bytes), length, m_record.data() + at);
    return true;
}

bool CAppSave::PutDWord(const QString& key, uint32_t value)
{
    uint8_t bytes[4];
    ByteWriter(bytes, sizeof bytes).u32le(value);
    return PutData(key, bytes, sizeof bytes);
}

// True with number 0 means an empty list: nothing is to be written and the key does not enter the
// dictionary. False means the save has failed.
bool CAppSave::KeyOfList(const QString& key, bool empty, uint32_t& number)
{
    number = 0;
    if (!IsOk())
        return false;
    if (empty)
        return true;
    number = NumberOf(key);
    return number != 0 || Fail();
}

bool CAppSave::PutDWordArray(const QString& key, const QList<uint32_t>& words)
{
    uint32_t number = 0;
    // IsOk() tells the two cases apart: true for an empty list, false after a failure.
    if (!KeyOfList(key, words.isEmpty(), number) || number == 0)
        return IsOk();
    const size_t at = AllocElement(number, uint32_t(words.size()), 4 * size_t(words.size()));
    ByteWriter data(m_record.data() + at, 4 * size_t(words.size()));
    for (uint32_t word : words)
        data.u32le(word);
    return true;
}

bool CAppSave::PutTexts(const QString& key, const QStringList& texts)
{
    uint32_t number = 0;
    if (!KeyOfList(key, texts.isEmpty(), number) || number == 0)
        return IsOk();
    // Encoded apart first, because the element header needs the byte size. "ab" and "c" give 4 + 2
    // + 2 + 2 = 10 bytes.
    std::vector<uint8_t> data;
    for (const QString& text : texts) {
        WideText::Append(data, text);
        data.push_back(0);
        data.push_back(0);
    }
    const size_t at = AllocElement(number, uint32_t(texts.size()), data.size());
    std::copy(data.begin(), data.end(), m_record.begin() + qsizetype(at));
    return true;
}

bool CAppSave::PutStringArray(const QString& key, const QStringList& texts)
{
    return PutTexts(key, texts);
}

bool CAppSave::PutStringList(const QString& key, const QStringList& texts)
{
    return PutTexts(key, texts);
}

// A list of one text is not empty, so an empty text is still stored, as one value of two zero
// bytes.
bool CAppSave::PutString(const QString& key, const QString& text)
{
    return PutTexts(key, QStringList{text});
}

// Fills in the header that AllocElement left room for and writes the record in one piece. With no
// element put since the last record the buffer is empty, and the save fails.
bool CAppSave::WriteRecord(const QString& name, uint32_t a, uint32_t b)
{
    if (!IsOk() || m_record.size() < kRecordHeader - 4)
        return Fail();
    const uint32_t number = NumberOf(name);
    if (number == 0)
        return Fail();
    ByteWriter header(m_record.data(), kRecordHeader);
    // The length leaves out its own 4 bytes, as the reader expects: a 32-byte record stores 28.
    header.u32le(uint32_t(m_record.size() - 4));
    header.u32le(a);
    header.u32le(b);
    header.u32le(number);
    const bool written = Write(m_record.data(), int64_t(m_record.size()));
    // Cleared even when the write failed, so the next AllocElement starts with a fresh header.
    m_record.clear();
    return written || Fail();
}

bool CAppSave::WriteNextRecord(const QString& name, uint32_t b)
{
    // Counted up before use, so the first call after Open passes 2 as a.
    ++m_nRecordCounter;
    return WriteRecord(name, m_nRecordCounter, b);
}

std::vector<uint8_t> CAppSave::DictionaryBytes() const
{
    // By number, so that equal stores have equal files.
    std::map<uint32_t, QString> byNumber;
    for (auto entry = m_dictionary.cbegin(); entry != m_dictionary.cend(); ++entry)
        byNumber.emplace(entry.value(), entry.key());
    std::vector<uint8_t> bytes;
    bytes.reserve(byNumber.size() * WideText::kDictionaryRecord);
    for (const auto& [number, name] : byNumber) {
        const size_t at = bytes.size();
        ByteWriter(bytes).u32le(number);
        WideText::Append(bytes, name);
        // Zeros fill the rest of the fixed-size record and give the name its NUL.
        bytes.resize(at + WideText::kDictionaryRecord, 0);
    }
    return bytes;
}

// Only records passed to WriteRecord are saved; elements put after the last one are dropped by
// Reset.
bool CAppSave::Close()
{
    if (!IsOk()) {
        Reset();
        return false;
    }
    // The dictionary goes in place first: when the record file then cannot,
    // the previous dictionary is put back.
    const std::vector<uint8_t> dictionary = DictionaryBytes();
    // Must be taken before writeWhole replaces the file. If the old dictionary exists but cannot
    // be opened, the save stops here, since it could not be put back.
    const std::optional<PreviousFile> previous = previousFile(m_strDictionaryFile);
    if (!previous || !writeWhole(m_strDictionaryFile, dictionary.data(), qint64(dictionary.size()))) {
        Reset();
        return false;
    }
    // Qualified because a plain Close() would call this method again. It commits the record file,
    // the last step that can fail.
    if (!CAppFile::Close()) {
        if (previous->existed)
            writeWhole(m_strDictionaryFile, previous->bytes.constData(), previous->bytes.size());
        else
            QFile::remove(m_strDictionaryFile);
        Reset();
        return false;
    }
    return Reset();
}
