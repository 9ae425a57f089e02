// The UTF-16 and 8-bit readers behind one pair.

#include "ItemStorePair.h"

#include "CAppLoad.h"
#include "ItemStoreNames.h"
#include "TextCodec.h"

#include "wire/ByteReader.h"

#include <QFile>

namespace {

// Reads one item store pair in either of two text forms behind a single set of calls. Open looks
// at the dictionary's bytes, picks ReaderOf over WideLoad or CAppLoad8 and keeps it as the
// abstract Reader; the read methods forward to it and hand texts back as QString in both cases.
// Open has to succeed first: until then, and after Reset, there is no reader and the calls answer
// false, 0 or an empty name.
constexpr int kFolderParameter = itemstore::kConfigFolderParam;
// Dictionaries are small; a larger file is no dictionary of ours.
constexpr qint64 kLargestDictionary = 16 * 1024 * 1024;

// The UTF-16 reader, opened on the names the 8-bit reader uses, so that
// both forms come from the same folder.
class WideLoad final : public CAppLoad
{
public:
    bool OpenPair(const QString& dictionaryFile, const QString& recordFile)
    {
        return OpenFiles(dictionaryFile, recordFile, false);
    }
};

QString DecodeText(const QString& text)
{
    return text;
}

QString DecodeText(const QByteArray& text)
{
    return QString::fromStdU16String(
        korvo::textcodec::decode(std::string_view(text.constData(), size_t(text.size()))));
}

// The unnamed pointer only selects the overload: ReaderOf passes a null String*, so each loader
// gets its keys in its own string type.
QString KeyOf(const char* key, QString*)
{
    return QString::fromLatin1(key);
}

QByteArray KeyOf(const char* key, QByteArray*)
{
    return QByteArray(key);
}

} // namespace

// Hides the loader's string type from ItemStorePair, so that one member can hold either form.
class ItemStorePair::Reader
{
public:
    virtual ~Reader() = default;
    virtual bool ReadFirstRecord() = 0;
    virtual bool ReadNextRecord() = 0;
    virtual bool IsEndOfFile() const = 0;
    virtual uint32_t GetB() const = 0;
    virtual QString RecordName() const = 0;
    virtual bool GetString(const char* key, QString& text) = 0;
    virtual bool GetDWord(const char* key, uint32_t& value) = 0;
    virtual void Reset() = 0;
};

namespace {

template <typename Load> class ReaderOf final : public ItemStorePair::Reader
{
public:
    using String = typename Load::String;

    Load& load() { return m_load; }
    bool ReadFirstRecord() override { return m_load.ReadFirstRecord(); }
    bool ReadNextRecord() override { return m_load.ReadNextRecord(); }
    bool IsEndOfFile() const override { return m_load.IsEndOfFile(); }
    uint32_t GetB() const override { return m_load.GetB(); }
    QString RecordName() const override
    {
        String name;
        m_load.GetRecordName(name);
        return DecodeText(name);
    }
    bool GetString(const char* key, QString& text) override
    {
        String value;
        // A missing element counts as success and leaves text untouched; false is kept for an
        // element that is present but cannot be read.
        if (!m_load.FindElement(KeyOf(key, static_cast<String*>(nullptr))))
            return true;
        if (!m_load.GetString(KeyOf(key, static_cast<String*>(nullptr)), value))
            return false;
        text = DecodeText(value);
        return true;
    }
    bool GetDWord(const char* key, uint32_t& value) override
    {
        return m_load.GetDWord(KeyOf(key, static_cast<String*>(nullptr)), value);
    }
    void Reset() override { m_load.Reset(); }

private:
    Load m_load;
};

} // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete Reader to
// delete it, and the header only declares that class.
ItemStorePair::ItemStorePair() = default;
ItemStorePair::~ItemStorePair() = default;

// Length alone cannot tell the forms apart: 52 records of 54 bytes make 2808 bytes, which is also
// 27 records of 104. The number and the name of each record decide then, and a single bad record
// rejects the whole dictionary.
bool ItemStorePair::IsUtf16Dictionary(const QByteArray& bytes)
{
    constexpr size_t recordBytes = itemstore::WideText::kDictionaryRecord;
    const size_t length = size_t(bytes.size());
    if (length == 0 || length % recordBytes != 0)
        return false;
    const size_t count = length / recordBytes;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (size_t at = 0; at < length; at += recordBytes) {
        korvo::wire::ByteReader reader(data + at, recordBytes);
        const uint32_t number = reader.u32le();
        size_t units = 0;
        if (number < 1 || number > count ||
            !itemstore::TerminatedUnits<itemstore::WideText>(reader.current(),
                                                             itemstore::WideText::kNameUnits, units))
            return false;
    }
    return true;
}

bool ItemStorePair::Open(const QString& base, int a, int b)
{
    Reset();
    const QString folder = itemstore::StoreFolderAnsi(kFolderParameter);
    const QString dictionaryFile =
        itemstore::StoreFileName(folder, base, a, b, itemstore::kDictionaryExtension);
    const QString recordFile = itemstore::StoreFileName(folder, base, a, b, itemstore::kRecordExtension);
    QFile dictionary(dictionaryFile);
    QByteArray bytes;
    // When the dictionary cannot be opened or is too large, bytes stays empty. An empty dictionary
    // does not count as UTF-16, so the 8-bit reader makes the attempt and its Open decides the
    // result.
    if (dictionary.open(QIODevice::ReadOnly) && dictionary.size() <= kLargestDictionary)
        bytes = dictionary.readAll();
    if (IsUtf16Dictionary(bytes)) {
        auto reader = std::make_unique<ReaderOf<WideLoad>>();
        if (!reader->load().OpenPair(dictionaryFile, recordFile))
            return false;
        // The new reader is kept only once it has opened. As Reset ran at the start, a failed Open
        // leaves the pair without a reader rather than with the previous store.
        m_form = Form::Utf16;
        m_reader = std::move(reader);
        return true;
    }
    auto reader = std::make_unique<ReaderOf<CAppLoad8>>();
    reader->load().SetFileNames(base, a, b);
    if (!reader->load().Open())
        return false;
    m_form = Form::EightBit;
    m_reader = std::move(reader);
    return true;
}

bool ItemStorePair::ReadFirstRecord()
{
    return m_reader && m_reader->ReadFirstRecord();
}

bool ItemStorePair::ReadNextRecord()
{
    return m_reader && m_reader->ReadNextRecord();
}

// False without a reader, so ItemTreeReader::ReadStore reports a pair that was not opened as a
// failure and not as an empty store.
bool ItemStorePair::IsEndOfFile() const
{
    return m_reader && m_reader->IsEndOfFile();
}

uint32_t ItemStorePair::GetB() const
{
    return m_reader ? m_reader->GetB() : 0;
}

QString ItemStorePair::RecordName() const
{
    return m_reader ? m_reader->RecordName() : QString();
}

bool ItemStorePair::GetString(const char* key, QString& text)
{
    return m_reader && m_reader->GetString(key, text);
}

bool ItemStorePair::GetDWord(const char* key, uint32_t& value)
{
    return m_reader && m_reader->GetDWord(key, value);
}

void ItemStorePair::Reset()
{
    if (m_reader)
        m_reader->Reset();
    m_reader.reset();
}
