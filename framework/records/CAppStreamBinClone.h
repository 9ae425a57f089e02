#pragma once
// The record that copies one parameter tree into another without bytes in
// between: the source describes its members to a collecting record, and the
// target takes them from there by name.

#include "CAppRecord.h"
#include "CAppStreamBin.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QVarLengthArray>

class KORVO_KEL_EXPORT CAppStreamBin::CloneRecord : public CAppRecord
{
public:
    explicit CloneRecord(CAppParamGroup::EN_ADD_MODE addMode);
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
            QVarLengthArray<void*, 1> elements;
        };

        ParamRecord();
        ~ParamRecord() override;

        int GetField() override;
        unsigned GetCount() override;
        void Serialize(void* element, unsigned index) override;
        void Validate() override;

        void RemoveAll();
        const ST_FIELDS* Find(const QString& name) const;

    private:
        QVarLengthArray<ST_FIELDS, kUsualFieldCount> m_fields;
        ST_FIELDS* m_pCurrent = nullptr;
    };

private:
    void CopyElement(void* target, void* source, quint32 code);
    void CloneChild(CAppParam*& target, CAppParam* source);

    ParamRecord m_fields;
    CAppParamGroup::EN_ADD_MODE m_eAddMode;
    CAppParamGroup* m_pMergeGroup = nullptr;
    const ParamRecord::ST_FIELDS* m_pCurrent = nullptr;
};
