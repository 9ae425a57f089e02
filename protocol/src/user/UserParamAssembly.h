#pragma once
// An assembly entry of an EDS file: its name, path, size and descriptor
// texts and its ordered member list, each member a size in bits and a
// reference (a constant, a parameter, another assembly, a variant, a byte
// list or a keyword) with the kind of that reference.

#include "CAppParam.h"

class CAppParamGroup;

#include <QByteArray>
#include <QList>
#include <QStringList>

class CUserParamAssembly : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamAssembly)

public:
    // Bit 7 of a kind byte: the member came from the proxy entry and is
    // looked up in the proxy node.
    static constexpr quint8 kProxyOrigin = 0x80;
    static constexpr unsigned kSelfReferenceText = 11291;

    CUserParamAssembly();
    explicit CUserParamAssembly(const QString& name);
    ~CUserParamAssembly() override;

    // Reads the entry's tokens (keyword, number, "=", fields) into a new
    // assembly that its group already holds under its key. A reference to
    // the assembly itself stays as an empty member, with a warning.
    void LoadFromEds(const QStringList& tokens);
    // The origins of path, size and descriptor; members that are not the
    // assembly's own get (or lose) the proxy origin bit.
    void SetOrigins(quint8 pathOrigin, quint8 sizeOrigin, quint8 descOrigin, bool ownMembers);
    // Mode 1 appends the assembly's data bits (one byte per bit) to the
    // destination; mode 0 only measures. sizeInBits comes in as the window
    // length (0 for none) and goes out as the size rounded up to whole
    // bytes. 1 on success, 0 on failure.
    int BuildData(QByteArray& bits, int mode, quint32& sizeInBits, CAppParam* device, CAppParam* proxy,
                  CAppParamGroup* connection, quint32 windowStart, int configuration, int& counter);

    QString GetPath() const { return m_strPath; }
    QString GetSize() const { return m_strSize; }
    QString GetDescriptor() const { return m_strDescriptor; }
    const QStringList& GetMemberReferences() const { return m_strMemberReferenceArray; }
    const QByteArray& GetMemberKinds() const { return m_byRefArray; }
    const QList<quint32>& GetMemberSizes() const { return m_dwMemberSizeArray; }
    quint8 GetPathOrigin() const { return m_byPathOrigin; }
    quint8 GetSizeOrigin() const { return m_bySizeOrigin; }
    quint8 GetDescOrigin() const { return m_byDescOrigin; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);
    void Reset();
    void AppendMember(quint32 size, QString reference);

    QString m_strPath;
    quint8 m_byPathOrigin = 0;
    QString m_strSize;
    QString m_strDescriptor;
    quint8 m_byDescOrigin = 0;
    QStringList m_strMemberReferenceArray;
    QByteArray m_byRefArray;
    QList<quint32> m_dwMemberSizeArray;
    quint8 m_bySizeOrigin = 0;
};
