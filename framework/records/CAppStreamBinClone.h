#pragma once
// The record that copies one parameter tree into another without bytes in
// between: the source describes its members to a collecting record, and the
// target takes them from there by name.

#include "CAppRecord.h"
#include "CAppStreamBin.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <unordered_map>

class KORVO_KEL_EXPORT CAppStreamBin::CloneRecord : public CAppRecord
{
public:
    explicit CloneRecord(CAppParamGroup::EN_ADD_MODE addMode);
    // Members of the source tree are taken from the collected source where
    // it holds them, rather than collected again.
    CloneRecord(CAppParamGroup::EN_ADD_MODE addMode, const CloneSource* source);
    // Takes the parent's add mode.
    explicit CloneRecord(CloneRecord* parent);
    ~CloneRecord() override;
    CloneRecord(const CloneRecord&) = delete;
    CloneRecord& operator=(const CloneRecord&) = delete;

    // Fills the target from the source; a null target receives a new object
    // of the source's class.
    void GetClone(CAppParam*& target, CAppParam* source);

    int IsModeLoad() override { return 1; }
    CAppParamGroup::EN_ADD_MODE GetAddMode() override { return m_eAddMode; }
    int GetField() override;
    unsigned GetCount() override;
    void Serialize(void* element, unsigned index) override;

    // The collecting side: the members of the source by name (any case),
    // each with its type code and the addresses of its elements. A class
    // has a handful of members, so they are looked up in order; most hold
    // one element, kept without an allocation of its own, and the list of
    // members lives in the record itself: a copy makes one record per
    // parameter, and none of them allocates for its list.
    class ParamRecord : public CAppRecord
    {
    public:
        // More members than this (no class has them) go to the heap.
        static constexpr qsizetype kUsualFieldCount = 16;

        struct ST_FIELDS
        {
            quint32 type = 0;
            QString name;
            // A digest of the name in upper case; 0 for a name outside
            // ASCII, which is always compared in full.
            quint32 digest = 0;
            QVarLengthArray<void*, 1> elements;
        };

        // The digest of ST_FIELDS for any name.
        static quint32 NameDigest(const QString& name);

        ParamRecord();
        ~ParamRecord() override;

        int GetField() override;
        unsigned GetCount() override;
        void Serialize(void* element, unsigned index) override;
        void Validate() override;

        void RemoveAll();
        const ST_FIELDS* Find(const QString& name) const;
        // The same, trying first the member at the place next, which is
        // left after the member found: members asked for in the order they
        // were collected are found at once.
        const ST_FIELDS* Find(const QString& name, qsizetype& next) const;
        // Each child parameter that a member holds, in order.
        template <typename Function> void ForEachChild(Function function) const
        {
            for (const ST_FIELDS& field : m_fields) {
                if ((field.type & TYPE_ELEMENT_MASK) != TYPE_PARAM)
                    continue;
                for (void* element : field.elements)
                    function(static_cast<CAppParam*>(element));
            }
        }

    private:
        QVarLengthArray<ST_FIELDS, kUsualFieldCount> m_fields;
        ST_FIELDS* m_pCurrent = nullptr;
        // No two members whose names may be the same in any case: a name
        // found exactly is then the one that answers.
        bool m_bDistinctNames = true;
    };

private:
    void CopyElement(void* target, void* source, quint32 code);
    void CloneChild(CAppParam*& target, CAppParam* source);

    ParamRecord m_fields;
    const ParamRecord* m_pFields = &m_fields;
    qsizetype m_iNextField = 0;
    const CloneSource* m_pSource = nullptr;
    CAppParamGroup::EN_ADD_MODE m_eAddMode;
    CAppParamGroup* m_pMergeGroup = nullptr;
    const ParamRecord::ST_FIELDS* m_pCurrent = nullptr;
};

// A source tree whose members are collected once, for many copies of it:
// each copy then only fills its own objects. The source must stay as it is
// while the copies are made.
class KORVO_KEL_EXPORT CAppStreamBin::CloneSource
{
public:
    explicit CloneSource(CAppParam* source);
    ~CloneSource();
    CloneSource(const CloneSource&) = delete;
    CloneSource& operator=(const CloneSource&) = delete;

    // A new copy of the whole source tree, owned by the caller.
    CAppParam* Clone(CAppParamGroup::EN_ADD_MODE addMode) const;

    struct Collected
    {
        CloneRecord::ParamRecord fields;
        // The class the registry creates for the parameter's class name,
        // or null when it creates none.
        const CAppRuntimeClass* created = nullptr;
        // A new object of that class, or null.
        CAppParam* NewObject() const;
    };
    // The members of one parameter of the tree, or null for another one.
    const Collected* Find(const CAppParam* param) const;

private:
    void Collect(CAppParam* param);

    CAppParam* m_pSource;
    std::unordered_map<const CAppParam*, std::unique_ptr<Collected>> m_collected;
};
