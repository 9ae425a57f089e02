#pragma once
// The base of every node of a parameter tree: key, parent group, alias,
// display name, help text and flag word, and the typed operations that the
// parameter kinds override.

#include "CAppRuntimeClass.h"
#include "CAppToolsFlags.h"
#include "CAppVariant.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QString>

class CAppDataRecord;
class CAppParamGroup;
class CAppRecord;
class CAppResources;

class KORVO_KEL_EXPORT CAppParam
{
public:
    // Flag bits the framework reads; the others are free for applications.
    enum : quint32 {
        FLAG_HIDDEN = 0x1,
        FLAG_READ_ONLY = 0x2,
        FLAG_VIEW_CLASSES = 0x4 | 0x8 | 0x10 | 0x20,
        FLAG_NO_PROPERTIES = 0x40,
        FLAG_DEVELOPER = 0x80,
        FLAG_NO_RAW_DATA = 0x100,
        FLAG_SAVE_FILTER = 0x200,
        FLAG_SWAPPED_RAW_DATA = 0x400,
        FLAG_NO_RANGE_CHECK = 0x800,
        FLAG_NOT_CHECKED = 0x1000,
        FLAG_CLASS_CHECK_SKIPPED = 0x2000,
        FLAG_VALUE_HIDDEN = 0x4000,
        FLAG_NEVER_TRANSLATED = 0x8000,
    };

    KEL_DECLARE_ROOT_DYNCREATE(CAppParam)

public:
    CAppParam();
    virtual ~CAppParam();
    CAppParam(const CAppParam&) = delete;
    CAppParam& operator=(const CAppParam&) = delete;

    // The operations the kinds override, in their fixed order.
    // A group returns itself; this is how a group is told from a leaf.
    virtual CAppParamGroup* GetGroup();

protected:
    // Non-zero when the class supplies a text of its own.
    virtual int _GetFmtValue(QString& text, CAppResources* resources);
    virtual QString _GetUnit(CAppResources* resources);

public:
    virtual void DataSerialize(CAppDataRecord* record);
    virtual void SetBitSize(unsigned bitSize);
    virtual unsigned GetBitSize();
    // Describes the members to the record, by name: Key, Name, Help, Flags,
    // Alias; every kind first calls its base class.
    virtual void Serialize(CAppRecord* record);

protected:
    virtual void _Check();

public:
    virtual unsigned ObjectSize();
    virtual unsigned ObjectCount();
    virtual QString GetClassName();
    virtual QString GetBaseClassName();
    virtual QString GetAlias();
    virtual void SetAlias(const QString& alias);

protected:
    virtual CAppVariant GetVariant(unsigned index);
    virtual CAppVariant GetVariant();
    virtual void SetVariant(const CAppVariant& value, unsigned index);
    virtual void SetVariant(const CAppVariant& value);
    virtual void GetData(QByteArray& bytes);
    virtual void SetData(const QByteArray& bytes);

public:
    // Non-zero: the current value becomes the default; 0: the value returns
    // to the default.
    virtual void LoadDefault(int save);

    QString GetKey() const { return m_strKey; }
    void SetKey(const QString& key) { m_strKey = key; }
    // The name from the profile (SYS_NAME) when resources are given and
    // have one, as found; else the stored name, which the Japanese build
    // translates when asked to (never "Vendor Name" nor "Device Type").
    QString GetName(CAppResources* resources = nullptr, int translate = 0);
    void SetName(const QString& name) { m_strName = name; }
    // The stored help text, translated by the Japanese build.
    QString GetHelp() const;
    void SetHelp(const QString& help) { m_strHelp = help; }
    CAppParamGroup* GetParent() const { return m_pParent; }

    quint32 GetFlags() const { return m_Flags; }
    int IsFlagsEnable(quint32 mask) const { return m_Flags.IsFlagsEnable(mask) ? 1 : 0; }
    void ModifyFlags(quint32 remove, quint32 add) { m_Flags.ModifyFlags(remove, add); }

    // Keys from the root down, joined by backslashes (the root's key too).
    QString GetFullKey() const;
    // The path below the root (without the root's key), and the root group;
    // a parameter without a parent gives "\" and its own group.
    CAppParamGroup* GetPath(QString& path);
    QString GetPath();

    QString GetFmtValue(CAppResources* resources = nullptr);
    QString GetUnit(CAppResources* resources = nullptr);

    // Checks the parameter (profile rule, then the class's own check) and,
    // for a group, its descendants. Faults are raised.
    void Check(CAppResources* resources = nullptr);

    // The value as an unsigned 32-bit number, converted when needed.
    void GetValueAsDword(quint32& value) { value = GetVariant().ToULong(); }
    void SetValueFromDword(quint32 value) { SetVariant(CAppVariant(value)); }

protected:
    void SetParent(CAppParamGroup* parent) { m_pParent = parent; }
    // 0 for no bits; with flag 256 the record skips the bits and 0 is
    // answered; else 1. A null record raises.
    int IsDataSerializable(CAppDataRecord* record, unsigned bitCount);
    // The raw data of a one-value parameter: its value, with its bit size
    // (swapped under flag 1024), written into the record or read from it
    // and set back.
    void DataSerializeValue(CAppDataRecord* record);
    // A stored text as shown: translated unless the parameter is never
    // translated.
    QString ShownText(const QString& text) const;

private:
    friend class CAppParamGroup;
    friend class CAppResources;
    // The XML loader gives a parameter its Value attribute.
    friend class CAppStreamXML;

    static void _ResourcesInit(CAppResources* resources);
    void TraceUnsupported(unsigned textId, unsigned line);

    QString m_strKey;
    CAppParamGroup* m_pParent = nullptr;
    QString m_strAlias;
    QString m_strName;
    QString m_strHelp;
    CAppTools::Flags m_Flags;
};
