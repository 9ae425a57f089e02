/*
 * Resolves the references that an assembly's members and a connection's formats hold, and measures
 * what they point to. FindReferenced goes through ReferencedGroup to a group and looks the key up
 * there. GetConnectionSizes, GetHeaderSizes and HeaderMemberSize work out the bit sizes that
 * BuildData needs before it can patch a configuration, while BuildConfigDataSize and BuildSlotMask
 * append finished bits for single members. Measuring a sub-assembly calls back into BuildData, so
 * these helpers and the build are mutually recursive. Bit arrays hold one bit per byte, so an
 * array's length is its bit count.
 */
#include "UserParamAssembly.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "UserParamConnection.h"
#include "BaseHostMessages.h"
#include "UserAssemblyBits.h"
#include "UserDeviceQueries.h"
#include "UserParamConvert.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

// The lookups, limits and the scanner's header sizes that builds, member
// listings and collections share.

namespace {

constexpr unsigned kAssemblyConfigConstantText = 11334;
constexpr unsigned kValuesText = 11335;
constexpr unsigned kAssemblyConfigBoxError = 0x10;
constexpr int kAssemblyConfigErrorLevel = 0;
// Counted in 16-bit words, like the size it is added to in BuildConfigDataSize.
constexpr quint32 kConfigWordOffset = 6;

// A null group, an empty key and a key that is not found all give null, so callers can chain
// lookups and test only the last result.
CAppParam* AssemblyConfigChildOf(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && !key.isEmpty() && group->GetAt(key, found) ? found : nullptr;
}

// A null node passes through as a null group, and a child without a group of its own also ends as
// null.
CAppParamGroup* AssemblyConfigChildGroup(CAppParam* node, const QString& key)
{
    CAppParam* found = AssemblyConfigChildOf(node ? node->GetGroup() : nullptr, key);
    return found ? found->GetGroup() : nullptr;
}

// A size read from a parameter value, as 16 bits of bits.
quint32 SizeBitsOf(CAppParamGroup* connection, const QString& key)
{
    CAppVariant value;
    GetGroupVariant(connection, key, value);
    // The value counts bytes, and the cast keeps the low 16 bits of the product: 500 bytes give
    // 4000, while 8192 bytes give 65536, which becomes 0.
    return static_cast<quint16>(VariantToUInt32(value) * 8u);
}

// The first rack-optimised connection's direction decides a slot's bit.
bool ModuleSetsBit(CAppParam* module, CAppParam* proxy, bool outputs)
{
    // A module that shares the proxy's EDS file leaves its bit clear, whatever connection it has.
    if (IsSameEdsFile(module, proxy))
        return false;
    CUserParamConnection* connection = nullptr;
    ForEachChildOf(AssemblyConfigChildGroup(module, QStringLiteral("CONFIGURED_CONN")),
                   [&connection](CAppParam* child) {
                       // The callback runs for every child, so this test keeps the first
                       // connection and ignores later ones.
                       if (!connection)
                           connection = AsClass<CUserParamConnection>(child);
                   });
    if (!connection || connection->GetIOType() != CUserParamConnection::kRackModuleConnection)
        return false;
    // Type 0 counts only in the input mask and type 1 only in the output mask; other values set
    // the bit in both.
    switch (connection->GetRackIOType()) {
    case 0:
        return !outputs;
    case 1:
        return outputs;
    default:
        return true;
    }
}

} // namespace

CAppParamGroup* CUserParamAssembly::ReferencedGroup(quint8 kind, const QString& groupKey, QString& reference,
                                                    CAppParam* device, CAppParam* proxy)
{
    return GetReferencedGroup(kind, groupKey, reference, this, device, proxy);
}

// The reference is taken by value because ReferencedGroup receives it as a non-const reference and
// may alter it. The key is therefore trimmed and looked up only after that call has returned, on
// this method's own copy.
CAppParam* CUserParamAssembly::FindReferenced(quint8 kind, const QString& groupKey, QString reference,
                                              CAppParam* device, CAppParam* proxy)
{
    CAppParamGroup* group = ReferencedGroup(kind, groupKey, reference, device, proxy);
    return AssemblyConfigChildOf(group, reference.trimmed());
}

// Returns 1 while the count is at or below kMaxExpansions. The caller passes the same counter down
// through nested assemblies, so this is what ends a chain of assemblies that lead back to one
// another, which the direct key comparison does not catch. Going over the limit shows a message
// box as well as writing the message.
int CUserParamAssembly::CheckExpansionCounter(int counter)
{
    if (counter <= kMaxExpansions)
        return 1;
    const QString text = KelFormat(ProtocolString(kExpansionText), GetKey());
    CAppTools::MessageBoxW(text, kBoxOk | kAssemblyConfigBoxError);
    OutputParamMessage(text, kAssemblyConfigErrorLevel, this);
    return 0;
}

void CUserParamAssembly::ReportSelfReference()
{
    OutputParamMessage(KelFormat(ProtocolString(kExpansionText), GetKey()), kAssemblyConfigErrorLevel, this);
}

void CUserParamAssembly::ReportConstant()
{
    OutputParamMessage(KelFormat(ProtocolString(kAssemblyConfigConstantText), GetKey()),
                       kAssemblyConfigErrorLevel, this);
}

void CUserParamAssembly::ReportOversize()
{
    OutputParamMessage(KelFormat(ProtocolString(kValuesText), GetKey()), kAssemblyConfigErrorLevel, this);
}

// Output and input are filled in before anything can fail, so they hold values even when 0 is
// returned. Header and firstPart are written only once the connection's T-to-O format has been
// resolved to an assembly; any other kind of format fails.
int CUserParamAssembly::GetConnectionSizes(CAppParamGroup* connection, CAppParam* device, CAppParam* proxy,
                                           quint32& output, quint32& input, quint32& header,
                                           quint32& firstPart)
{
    output = SizeBitsOf(connection, QStringLiteral("GEN_OUTPUT_SIZE"));
    input = SizeBitsOf(connection, QStringLiteral("GEN_INPUT_SIZE"));
    CUserParamConnection* configured = FindConfiguredConnection(connection);
    if (!configured)
        return 0;
    QString text;
    quint8 kind = 0;
    configured->GetTOFormatText(text, kind);
    if ((kind & CUserParamConnection::KIND_MASK) != CUserParamConnection::KIND_ASSEMBLY)
        return 0;
    CAppParamGroup* group =
        GetReferencedGroup(kind, QStringLiteral("Assembly"), text, configured, device, proxy);
    auto* format = AsClass<CUserParamAssembly>(AssemblyConfigChildOf(group, text.trimmed()));
    return format && format->GetHeaderSizes(device, proxy, header, firstPart) ? 1 : 0;
}

// Reads the layout from the first three members: member 0 is the header and member 1 the first
// part. An assembly without members fails with both sizes at 0.
int CUserParamAssembly::GetHeaderSizes(CAppParam* device, CAppParam* proxy, quint32& header,
                                       quint32& firstPart)
{
    header = 0;
    firstPart = 0;
    if (m_strMemberReferenceArray.isEmpty())
        return 0;
    header = m_dwMemberSizeArray.value(0);
    // A header without a declared size can only be measured when it is a parameter; for another
    // kind a size of 0 could not be told from a real one.
    if (header == 0) {
        if ((static_cast<quint8>(m_byRefArray.at(0)) & CUserParamConnection::KIND_MASK) !=
                CUserParamConnection::KIND_PARAM ||
            !HeaderMemberSize(0, device, proxy, header))
            return 0;
    }
    // The third member's size is dropped, but a failure to measure it still fails the whole call.
    // Members 1 and 2 may be absent, which counts as success with size 0.
    quint32 third = 0;
    return HeaderMemberSize(1, device, proxy, firstPart) && HeaderMemberSize(2, device, proxy, third) ? 1 : 0;
}

// A member of undeclared size measured: a parameter's bits, a
// sub-assembly's mode 0 size, 0 for the rest (and for members that are not
// there or have a size of their own).
int CUserParamAssembly::HeaderMemberSize(int index, CAppParam* device, CAppParam* proxy, quint32& size)
{
    size = 0;
    if (index >= m_strMemberReferenceArray.size() || m_dwMemberSizeArray.value(index) != 0)
        return 1;
    QString reference;
    quint32 offset = 0;
    SplitMemberReference(m_strMemberReferenceArray.at(index), reference, offset);
    const auto kind = static_cast<quint8>(m_byRefArray.at(index));
    switch (kind & CUserParamConnection::KIND_MASK) {
    case CUserParamConnection::KIND_PARAM: {
        CAppParam* param = FindReferenced(kind, QStringLiteral("Params"), reference, device, proxy);
        return param && GetParamSizeInBits(param, size) ? 1 : 0;
    }
    case CUserParamConnection::KIND_ASSEMBLY: {
        auto* sub = AsClass<CUserParamAssembly>(
            FindReferenced(kind, QStringLiteral("Assembly"), reference, device, proxy));
        if (!sub)
            return 1;
        // Compares keys rather than pointers, and must run before the build below, which would
        // otherwise recurse into this same assembly.
        if (sub->GetKey() == GetKey()) {
            ReportSelfReference();
            return 0;
        }
        QByteArray none;
        int counter = 0;
        // Size is 0 on entry, so the build has no window, and mode 0 leaves the byte array empty.
        // The result is ignored because a failed build leaves size at 0. The expansion count
        // starts afresh here.
        sub->BuildData(none, 0, size, device, proxy, nullptr, 0, 0, counter);
        return 1;
    }
    default:
        return 1;
    }
}

// Appends one 16-bit word with the size of the connection's second configuration format. Each
// early return appends nothing, and the caller is not told.
void CUserParamAssembly::BuildConfigDataSize(CAppParam* device, CAppParam* proxy, CAppParamGroup* connection,
                                             QByteArray& bits)
{
    CUserParamConnection* configured = FindConfiguredConnection(connection);
    if (!configured)
        return;
    QString text;
    quint8 kind = 0;
    configured->GetConfig2FormatText(text, kind);
    QString reference;
    quint32 offset = 0;
    SplitMemberReference(text, reference, offset);
    quint32 size = 0;
    switch (kind & CUserParamConnection::KIND_MASK) {
    case CUserParamConnection::KIND_PARAM: {
        CAppParamGroup* group =
            GetReferencedGroup(kind, QStringLiteral("Params"), reference, configured, device, proxy);
        CAppParam* param = AssemblyConfigChildOf(group, reference.trimmed());
        if (!param || !GetParamSizeInBits(param, size))
            return;
        break;
    }
    case CUserParamConnection::KIND_ASSEMBLY: {
        CAppParamGroup* group =
            GetReferencedGroup(kind, QStringLiteral("Assembly"), reference, configured, device, proxy);
        auto* config = AsClass<CUserParamAssembly>(AssemblyConfigChildOf(group, reference.trimmed()));
        if (!config)
            return;
        if (config->GetKey() == GetKey()) {
            ReportSelfReference();
            return;
        }
        QByteArray data;
        int counter = 0;
        // Configuration is passed as 0, so this inner build neither patches marks nor comes back
        // here for a size of its own. Only the resulting size is used; data is thrown away.
        config->BuildData(data, 1, size, device, proxy, connection, 0, 0, counter);
        break;
    }
    default:
        return;
    }
    // Converts bits to 16-bit words and adds the offset: a parameter of 80 bits gives 80 / 16 + 6
    // = 11.
    AppendValueBits(size / 16 + kConfigWordOffset, 16, bits);
}

// The reference text picks the mask: "Output" selects the direction and "Mask1" leaves slot 0 out.
// Without a chassis group below the proxy nothing is appended, not even zeros.
void CUserParamAssembly::BuildSlotMask(const QString& reference, QByteArray& bits, CAppParam* proxy)
{
    CAppParamGroup* node = proxy ? proxy->GetGroup() : nullptr;
    CAppKeyPosition position = node ? node->GetStartPosition() : CAppKeyPosition();
    CAppParam* chassis = node ? node->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position) : nullptr;
    if (!chassis || !chassis->GetGroup())
        return;
    const unsigned slotCount = GetDisplaySlotCount(proxy);
    const bool outputs = reference.contains(QStringLiteral("Output"));
    const bool fromSlotOne = reference.contains(QStringLiteral("Mask1"));
    // With "Mask1" a chassis of 4 slots gives 3 bits, and slot 3 lands on bit 2. The inner test
    // keeps a count of 0 from wrapping below zero.
    const unsigned count = fromSlotOne ? (slotCount ? slotCount - 1 : 0) : slotCount;
    QByteArray mask(static_cast<qsizetype>(count), 0);
    CAppParamGroup* modules = chassis->GetGroup();
    CAppKeyPosition at = modules->GetStartPosition();
    while (CAppParam* module = modules->GetNextPtr(QStringLiteral("GRP_MODULE*"), at)) {
        CAppVariant slot;
        // Modules without configured connections or without a slot number leave their bit at 0.
        if (!AssemblyConfigChildGroup(module, QStringLiteral("CONFIGURED_CONN")) ||
            !GetGroupVariant(module->GetGroup(), QStringLiteral("INDEX_SLOT"), slot))
            continue;
        qint64 bit = VariantToInt32(slot);
        if (fromSlotOne && bit == 0)
            continue;
        bit -= fromSlotOne ? 1 : 0;
        // Keeps the index inside the mask when a module states a negative slot or one beyond the
        // displayed count.
        if (bit < 0 || bit >= qint64(count))
            continue;
        // Bits are only ever set, so if two modules name one slot, either of them is enough.
        if (ModuleSetsBit(module, proxy, outputs))
            mask[static_cast<qsizetype>(bit)] = 1;
    }
    bits.append(mask);
}
