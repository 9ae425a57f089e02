#pragma once
// An assembly entry of an EDS file: its name, path, size and descriptor
// texts and its ordered member list, each member a size in bits and a
// reference (a constant, a parameter, another assembly, a variant, a byte
// list or a keyword) with the kind of that reference.

#include "CAppParam.h"

class CAppParamGroup;
class CUserParamConnection;

#include <QByteArray>
#include <QList>
#include <QStringList>

// The I/O items of an assembly's parameter members: parallel arrays, one
// entry per item, in member order.
struct CAssemblyItemList
{
    QStringList names;
    QList<quint32> varTypes;
    // The item's first bit in the connection's data.
    QList<quint32> bitOffsets;
    // In bits; 8 for a byte-string item.
    QByteArray sizes;
    // The module's slot, -1 on a device that is not modular.
    QList<qint32> slotIndexes;
    // 1, or the bytes of a byte-string item.
    QList<quint32> counts;

    void Append(const QString& name, quint32 varType, quint32 bitOffset, quint8 size, qint32 slotIndex,
                quint32 count);
    qsizetype Count() const { return names.size(); }
};

class CUserParamAssembly : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamAssembly)

public:
    // Bit 7 of a kind byte: the member came from the proxy entry and is
    // looked up in the proxy node.
    static constexpr quint8 kProxyOrigin = 0x80;
    static constexpr unsigned kSelfReferenceText = 11291;
    // Sub-assemblies and variants one build, listing or collection enters
    // at most.
    static constexpr int kMaxExpansions = 100;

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
    // Appends the I/O items of the parameter members, their bit offsets
    // counted from baseOffset, which grows by the bits the assembly spans.
    // windowLength 0 for none; keepHeader 0 drops the 32-bit header of a
    // rack-optimised connection. 1 on success, 0 on failure.
    int BuildMemberList(quint32& baseOffset, quint32 windowLength, CAssemblyItemList& items,
                        CAppParam* device, CAppParam* proxy, CUserParamConnection* connection, int keepHeader,
                        int& counter);
    // Appends every parameter (borrowed) that the assembly's data depends
    // on; the counter is shared by the whole collection, 0 at the start.
    void CollectMemberParams(QList<CAppParam*>& params, CAppParam* device, CAppParam* proxy, int& counter);

    // Variant members replaced by their selected entries (only those that
    // touch the window; windowLength 0 for none), and put back.
    void ResolveVariantMembers(quint32 windowLength, quint32 windowStart, CAppParam* device,
                               CAppParam* proxy);
    void ReplaceMember(int index, const QString& entry, quint32 bitOffset);
    void RestoreMembers();

    // "Param5:3" gives "Param5" and 3; a reference without ":" offset 0.
    static void SplitMemberReference(const QString& member, QString& reference, quint32& bitOffset);
    // Byte list "01 FF": the bits of each hexadecimal byte (in mode 1),
    // up to the size when one is given; the size becomes the bits read when
    // the bytes run out first.
    static void ParseByteList(const QString& text, int mode, quint32& size, QByteArray& bits);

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

    // The group a member of the kind byte is looked up in ("Params" or
    // "Assembly"); the reference may be rewritten to its proxied form.
    CAppParamGroup* ReferencedGroup(quint8 kind, const QString& groupKey, QString& reference,
                                    CAppParam* device, CAppParam* proxy);
    // The object the reference names in that group; null when absent.
    CAppParam* FindReferenced(quint8 kind, const QString& groupKey, QString reference, CAppParam* device,
                              CAppParam* proxy);
    // 0 after 11360 (box and output) when the counter passed the limit.
    int CheckExpansionCounter(int counter);
    void ReportSelfReference();
    void ReportConstant();
    // 11335: the size passes what any assembly holds.
    void ReportOversize();

    // Steps of a build.
    struct BuildState;
    int BuildMembers(BuildState& state);
    int BuildMember(BuildState& state, int index, quint32& size);
    bool BuildConstant(BuildState& state, const QString& reference, quint32 offset, quint32& size);
    bool ApplyMarks(BuildState& state, const QString& reference);
    bool ReadConstant(const QString& reference, quint32& value);
    bool BuildParamMember(BuildState& state, const QString& reference, quint8 kind, quint32 offset,
                          quint32& size);
    int BuildSubAssembly(BuildState& state, const QString& reference, quint8 kind, quint32 offset,
                         quint32& size);
    int ResolveParamMember(const QString& reference, quint8 kind, quint32& size, CAppParam* device,
                           CAppParam* proxy, quint32 bitOffset, CAppParam*& param);
    int CheckBitOffset(quint32 bitOffset, quint32 paramBits);
    int GetConnectionSizes(CAppParamGroup* connection, CAppParam* device, CAppParam* proxy, quint32& output,
                           quint32& input, quint32& header, quint32& firstPart);
    int GetHeaderSizes(CAppParam* device, CAppParam* proxy, quint32& header, quint32& firstPart);
    int HeaderMemberSize(int index, CAppParam* device, CAppParam* proxy, quint32& size);
    void BuildConfigDataSize(CAppParam* device, CAppParam* proxy, CAppParamGroup* connection,
                             QByteArray& bits);
    static void BuildSlotMask(const QString& reference, QByteArray& bits, CAppParam* proxy);
    int BuildDataSize(CAppParam* device, CAppParam* proxy, quint64& size);

    // Steps of a member listing.
    bool ListMember(int index, quint32 base, quint32& cursor, quint32 windowLength, CAssemblyItemList& items,
                    CAppParam* device, CAppParam* proxy, CUserParamConnection* connection, int keepHeader,
                    int& counter, qint32 slotIndex);
    bool ListParamMember(const QString& reference, quint8 kind, quint32 offset, quint32 size, quint32 base,
                         quint32& cursor, quint32 windowLength, CAssemblyItemList& items, CAppParam* device,
                         CAppParam* proxy, qint32 slotIndex);
    void AddBitMembers(CAppParam* param, quint32 cursor, quint32 size, quint32 bitOffset,
                       quint32 windowLength, quint32 base, qint32 slotIndex, CAssemblyItemList& items);
    void AddEnumBitMembers(CAppParam* param, quint32 cursor, quint32 size, quint32 bitOffset,
                           quint32 windowLength, quint32 base, qint32 slotIndex, CAssemblyItemList& items);

    QString m_strPath;
    quint8 m_byPathOrigin = 0;
    QString m_strSize;
    QString m_strDescriptor;
    quint8 m_byDescOrigin = 0;
    QStringList m_strMemberReferenceArray;
    QByteArray m_byRefArray;
    QList<quint32> m_dwMemberSizeArray;
    quint8 m_bySizeOrigin = 0;
    // While variant members are replaced (never stored): the flag, the
    // copies to put back, and how many builds of this assembly are running
    // (only the outermost replaces and restores).
    qint32 m_bSubstituted = 0;
    QStringList m_strSavedReferences;
    QByteArray m_bySavedKinds;
    int m_nSubstitutionDepth = 0;
};
