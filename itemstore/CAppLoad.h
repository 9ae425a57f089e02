#pragma once
// The reader of an item store: opens the dictionary and the record file of
// a store, reads the records in file order and gives the elements of the
// current record by key. Every length of the files is checked: a damaged
// store ends reading with 0 and the ok flag cleared, and once a store is
// not ok every getter leaves its target as it was and answers 1.
//
// CAppLoad reads the console's UTF-16 store; CAppLoad8 is the item
// browser's 8-bit build, which keeps its file names, takes its folder from
// parameter id 4 or 2 and keeps no pool of texts.

#include "CAppAdo.h"

#include <QList>
#include <QStringList>

template <typename Text> class CAppLoadT : public CAppAdoT<Text>
{
public:
    using String = typename Text::String;
    using ST_ELEMENT = typename CAppAdoT<Text>::ST_ELEMENT;

    bool Reset() override;

    bool ReadFirstRecord();
    // 0 at the end of the file (IsEndOfFile() is then 1) and on any format
    // error.
    bool ReadNextRecord();
    void GetRecordName(String& name) const;
    bool IsEndOfFile() const { return m_bEndOfFile != 0; }
    uint32_t GetA() const { return m_dwA; }
    uint32_t GetB() const { return m_dwB; }

    // The element of that key in the current record, or null.
    const ST_ELEMENT* FindElement(const String& key) const;
    // With c values, size x c must equal the element's length; the first
    // value is copied.
    bool GetData(const String& key, void* destination, size_t size);
    bool GetDWord(const String& key, uint32_t& value);
    bool GetLong(const String& key, int32_t& value);
    bool GetDWordArray(const String& key, QList<uint32_t>& words);
    // The array is sized to the texts; the list has them appended.
    bool GetStringArray(const String& key, QList<String>& texts);
    bool GetStringList(const String& key, QList<String>& texts);
    bool GetString(const String& key, String& text);

protected:
    // Opens the two named files: the dictionary is read whole, the record
    // file stays open.
    bool OpenFiles(const QString& dictionaryFile, const QString& recordFile, bool dictionaryMustExist);

private:
    bool Fail();
    bool ReadDictionary();
    bool ReadElements(size_t length);
    bool ReadTexts(const ST_ELEMENT& element, QList<String>& texts);
    bool GetTexts(const String& key, QList<String>& texts, bool append);

    int32_t m_bEndOfFile = 0;
    uint32_t m_dwA = 0;
    uint32_t m_dwB = 0;
    uint32_t m_dwName = 0;
    QList<String> m_names;
    QHash<uint32_t, ST_ELEMENT> m_elements;
    QHash<QString, QString> m_pool;
};

// The console's reader.
class CAppLoad : public CAppLoadT<itemstore::WideText>
{
public:
    // The store <folder><base><a>_<b>.Def/.Bin; 0 when the dictionary does
    // not exist, when either file cannot be opened or the dictionary is
    // damaged.
    bool Open(const QString& base, int a, int b);
};

// The item browser's 8-bit reader.
class CAppLoad8 : public CAppLoadT<itemstore::AnsiText>
{
public:
    // The folder comes from parameter id 4, or 2.
    explicit CAppLoad8(int folderParameter = 4) : m_nFolderParameter(folderParameter) {}
    // <folder><base>.Bin/.Def, or <folder><base><a>_<b>.Bin/.Def.
    void SetFileNames(const QString& base);
    void SetFileNames(const QString& base, int a, int b);
    bool Open();

private:
    int m_nFolderParameter;
    QString m_strRecordFile;
    QString m_strDictionaryFile;
};

extern template class CAppLoadT<itemstore::WideText>;
extern template class CAppLoadT<itemstore::AnsiText>;
