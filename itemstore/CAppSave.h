#pragma once
// The writer of an item store: records are built element by element in the
// record buffer and appended to the record file; closing writes the
// dictionary of every name used. Both files are written beside their names
// and replace them only once both are whole, so that a failed save leaves
// the previous store as it was.

#include "CAppAdo.h"

#include <QList>
#include <QStringList>

class CAppSave : public CAppAdo
{
public:
    CAppSave() = default;

    // Starts the store <folder><base><a>_<b>: record counter and the next
    // name number 1, empty record buffer and dictionary.
    bool Open(const QString& base, int a, int b);

    // One element of the record being built; an empty array or list writes
    // nothing and succeeds.
    bool PutData(const QString& key, const void* bytes, uint32_t length);
    bool PutDWord(const QString& key, uint32_t value);
    bool PutDWordArray(const QString& key, const QList<uint32_t>& words);
    bool PutStringArray(const QString& key, const QStringList& texts);
    bool PutStringList(const QString& key, const QStringList& texts);
    bool PutString(const QString& key, const QString& text);

    // Appends the record built so far; fails when nothing was put since the
    // last record.
    bool WriteRecord(const QString& name, uint32_t a, uint32_t b);
    // The same with the next value of the record counter as `a`.
    bool WriteNextRecord(const QString& name, uint32_t b);
    uint32_t GetRecordCounter() const { return m_nRecordCounter; }

    // Writes the dictionary and puts both files in place, then resets the
    // store; false when the store was not ok or a file could not be put in
    // place (the previous files are then kept).
    bool Close() override;

private:
    bool Fail();
    // The number of a name, given on its first use; 0 for a name the
    // dictionary cannot hold.
    uint32_t NumberOf(const QString& name);
    // Room for an element of `size` data bytes; its offset in the buffer.
    size_t AllocElement(uint32_t key, uint32_t count, size_t size);
    bool PutTexts(const QString& key, const QStringList& texts);
    // The key's number for a list element; 0 for an empty list, which puts
    // nothing. False when the store is not ok or cannot hold the key.
    bool KeyOfList(const QString& key, bool empty, uint32_t& number);
    std::vector<uint8_t> DictionaryBytes() const;

    uint32_t m_nNextName = 1;
    uint32_t m_nRecordCounter = 1;
    QString m_strDictionaryFile;
};
