#pragma once
// The value objects of the items the several-items page edits, in the
// order of their rows; the list owns them.

#include <QString>

#include <memory>
#include <vector>

class CTag;
struct st_tag;

class CTagList
{
public:
    CTagList();
    ~CTagList();
    CTagList(const CTagList&) = delete;
    CTagList& operator=(const CTagList&) = delete;

    // The new object, or null for a record that has none.
    CTag* Add(st_tag* item);
    // The first object's texts and flags; a text another object differs in
    // becomes empty, a flag it differs in becomes 2.
    void GetCommonTexts(QString& deadband, QString& format, int& limits, QString& min, QString& max,
                        int& scaling, QString& scale, QString& constant) const;
    void GetFormats(int* list, int& count) const;
    // The first object checks the values; each object then checks them
    // against its own limits and linear processing.
    bool CheckLimits(const QString& low, int lowId, const QString& high, int highId, int format,
                     QString& message, int& fieldId) const;
    bool CheckScaling(const QString& scale, int scaleId, const QString& constant, int constantId, int format,
                      QString& message, int& fieldId) const;

    int GetCount() const { return int(m_tags.size()); }
    CTag* GetAt(int index) const { return m_tags.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<CTag>> m_tags;
};
