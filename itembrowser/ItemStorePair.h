#pragma once
// One item store pair as the item browser reads it. The console writes its
// stores in UTF-16 (104-byte dictionary records) while older stores are
// 8-bit (54-byte records): a dictionary that parses as UTF-16 (its length a
// multiple of 104, every number between 1 and the record count, every name
// ending within its field) is read with the UTF-16 reader, any other with
// the 8-bit reader. Texts come out as the framework's strings either way.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class ItemStorePair
{
public:
    enum class Form { Utf16, EightBit };

    ItemStorePair();
    ~ItemStorePair();
    ItemStorePair(const ItemStorePair&) = delete;
    ItemStorePair& operator=(const ItemStorePair&) = delete;

    // Opens the store <folder><base><a>_<b>.Def/.Bin of the configuration
    // folder: false when it cannot be opened or its dictionary is damaged.
    bool Open(const QString& base, int a, int b);
    Form OpenedForm() const { return m_form; }

    bool ReadFirstRecord();
    // False at the end of the file (IsEndOfFile() is then true) and on a
    // format error.
    bool ReadNextRecord();
    bool IsEndOfFile() const;
    uint32_t GetB() const;
    QString RecordName() const;
    // False when the element is malformed; a missing element leaves the
    // target as it was.
    bool GetString(const char* key, QString& text);
    bool GetDWord(const char* key, uint32_t& value);
    void Reset();

    // Whether dictionary bytes parse as a UTF-16 dictionary.
    static bool IsUtf16Dictionary(const QByteArray& bytes);

    class Reader;

private:
    std::unique_ptr<Reader> m_reader;
    Form m_form = Form::EightBit;
};
