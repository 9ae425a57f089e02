/*
 * Builds an assembly's data as bits, or in mode 0 just works out its size. BuildData prepares a
 * BuildState, swaps variant members for their selected entries, lets BuildMembers walk the list,
 * and puts the members back when it leaves. BuildMember picks the treatment by kind, and a
 * sub-assembly re-enters BuildData with the same expansion counter. The window carries the
 * position from member to member: its cursor counts bits passed, and its length, when not 0,
 * limits what is delivered. With configuration 1, some members rewrite or append size words
 * directly in the output.
 */
#include "UserParamAssembly.h"

#include "CAppParamGroup.h"
#include "ParseEdsNumber.h"
#include "UserParamConnection.h"
#include "BaseHostMessages.h"
#include "UserAssemblyBits.h"
#include "UserDeviceQueries.h"
#include "UserParamConvert.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

namespace {

constexpr unsigned kConstantText = 11334;
constexpr unsigned kRackSizeText = 11343;
constexpr int kErrorLevel = 0;
constexpr quint32 kRackSizeBits = 16;

bool IsMark(const QString& reference, const char* mark, Qt::CaseSensitivity sensitivity)
{
    return reference.compare(QLatin1String(mark), sensitivity) == 0;
}

// The 16 bits before the mark give way to the value's 16 bits; false when
// fewer than 16 bits stand before it.
bool ReplaceLastWord(QByteArray& bits, quint32 value)
{
    // The size is tested first because chop on a shorter array would simply empty it and lose the
    // earlier bits.
    if (bits.size() < 16)
        return false;
    bits.chop(16);
    AppendValueBits(value & 0xFFFFu, 16, bits);
    return true;
}

QString IdentifierText(CAppParamGroup* connection, CAppParam* device, CAppParam* proxy)
{
    CAppVariant keying;
    // Without a keying value there is no identifier, and the empty text then parses to no bytes.
    if (!GetGroupVariant(connection, QStringLiteral("KEYING"), keying) || keying.IsEmpty())
        return QString();
    const quint32 value = VariantToUInt32(keying);
    // Keying 1 and 4 read the generic identifier from the proxy; other values read the external
    // one from the device. The same test picks the path below, so the two must change together.
    CAppParam* node = value == 1 || value == 4 ? proxy : device;
    CAppVariant text;
    GetGroupVariant(node ? node->GetGroup() : nullptr,
                    value == 1 || value == 4 ? QStringLiteral("MODULAR\\GENERICID")
                                             : QStringLiteral("MODULAR\\EXTERNALID"),
                    text);
    // ParseByteList reads the first two characters of each piece, so a prefix left in place would
    // hide the digits: "0x12 0x34" has to become "12 34".
    return text.IsEmpty() ? QString() : text.ToString().remove(QStringLiteral("0x"));
}

// Nested builds of one assembly: only the outermost replaces and restores
// the variant members.
class VariantScope
{
public:
    VariantScope(CUserParamAssembly* assembly, bool active) : m_assembly(active ? assembly : nullptr) {}
    ~VariantScope()
    {
        if (m_assembly)
            m_assembly->RestoreMembers();
    }
    VariantScope(const VariantScope&) = delete;
    VariantScope& operator=(const VariantScope&) = delete;

private:
    // Null when this build did not raise the substitution depth, so that the destructor does not
    // lower it for somebody else.
    CUserParamAssembly* m_assembly;
};

} // namespace

// What one build carries from member to member.
struct CUserParamAssembly::BuildState
{
    // 1 writes bits, 0 only adds up sizes.
    int mode = 0;
    CAppParam* device = nullptr;
    CAppParam* proxy = nullptr;
    CAppParamGroup* connection = nullptr;
    // 1 enables the size marks and the configuration size member. Sub-assemblies are built with 0,
    // so both act on the outermost assembly's members only.
    int configuration = 0;
    // Points at the caller's count, so nested builds add to one total.
    int* counter = nullptr;
    int connectionType = 0;
    // The connection's sizes, header size and first part, in bits.
    quint32 output = 0;
    quint32 input = 0;
    quint32 header = 0;
    quint32 firstPart = 0;
    // A length of 0 means no limit. The cursor adds up the sizes of the members already passed.
    MemberWindow window;
    QByteArray bits;
};

// On entry sizeInBits is the window length, on success the resulting size in whole bytes. It is
// cleared early, so a failure after the counter check leaves 0. The caller's bits are appended to
// only at the very end, so a failed build does not touch them.
int CUserParamAssembly::BuildData(QByteArray& bits, int mode, quint32& sizeInBits, CAppParam* device,
                                  CAppParam* proxy, CAppParamGroup* connection, quint32 windowStart,
                                  int configuration, int& counter)
{
    if (!CheckExpansionCounter(counter))
        return 0;
    BuildState state;
    state.mode = mode;
    state.device = device;
    state.proxy = proxy;
    state.connection = connection;
    state.configuration = configuration;
    state.counter = &counter;
    state.connectionType = GetConnType(connection);
    state.window.start = windowStart;
    state.window.length = sizeInBits;
    sizeInBits = 0;
    // Must return before the variant members are resolved below: leaving between
    // ResolveVariantMembers and the scope object would keep the substitution depth raised.
    if (configuration == 1 && mode == 1 &&
        state.connectionType != CUserParamConnection::kRackAdapterConnection &&
        !GetConnectionSizes(connection, device, proxy, state.output, state.input, state.header,
                            state.firstPart))
        return 0;
    // When only the size is wanted and a size text exists, BuildDataSize supplies it and the
    // members need not be walked.
    const bool visit = mode == 1 || (mode == 0 && m_strSize.isEmpty());
    if (visit)
        ResolveVariantMembers(state.window.length, windowStart, device, proxy);
    const VariantScope scope(this, visit);
    if (visit && !BuildMembers(state))
        return 0;
    // The window length wins over everything; without one, a size text replaces the members'
    // total.
    quint64 size = state.window.length ? state.window.length : state.window.cursor;
    if (!state.window.length && !m_strSize.isEmpty() && !BuildDataSize(device, proxy, size))
        return 0;
    // Fits the members to the stated size. A size text of "4" asks for 32 bits: 24 member bits
    // gain 8 zeros, and 40 lose their last 8.
    if (mode == 1) {
        if (!state.window.length)
            state.bits.resize(static_cast<qsizetype>(size), 0);
        bits.append(state.bits);
    }
    // Rounds up to whole bytes, so 12 bits are reported as 16. The bits already appended are not
    // padded to match.
    sizeInBits = static_cast<quint32>((size + 7) / 8 * 8);
    return 1;
}

int CUserParamAssembly::BuildMembers(BuildState& state)
{
    for (int index = 0; index < m_strMemberReferenceArray.size(); ++index) {
        int advance = 1;
        quint32 size = m_dwMemberSizeArray.value(index);
        // In mode 0 a declared size is all that is needed, so such a member is not resolved and a
        // bad reference in it goes unnoticed.
        if (state.mode != 0 || size == 0) {
            advance = BuildMember(state, index, size);
            if (advance < 0)
                return 0;
        }
        // The cursor moves after the member was written, so during the append it still marks the
        // member's first bit.
        if (advance)
            state.window.cursor += size;
        if (state.window.cursor > kMaxAssemblyBits) {
            ReportOversize();
            return 0;
        }
        if (state.window.length && state.window.written >= state.window.length)
            break;
    }
    return 1;
}

// -1 fails the build, 0 skips the member without advancing, 1 advances by
// the member's size.
int CUserParamAssembly::BuildMember(BuildState& state, int index, quint32& size)
{
    QString reference;
    quint32 offset = 0;
    SplitMemberReference(m_strMemberReferenceArray.at(index), reference, offset);
    const auto kind = static_cast<quint8>(m_byRefArray.at(index));
    QByteArray member;
    switch (kind & CUserParamConnection::KIND_MASK) {
    case CUserParamConnection::KIND_EMPTY:
        // Zero bits, placed in the window like any other member.
        if (state.mode == 1)
            AppendMemberBits(state.window, size, member, 0, state.bits);
        return 1;
    case CUserParamConnection::KIND_CONSTANT:
        return BuildConstant(state, reference, offset, size) ? 1 : -1;
    case CUserParamConnection::KIND_PARAM:
        return BuildParamMember(state, reference, kind, offset, size) ? 1 : -1;
    case CUserParamConnection::KIND_ASSEMBLY:
        return BuildSubAssembly(state, reference, kind, offset, size);
    // Takes the whole member text, not the part before a colon, since a byte list carries no bit
    // offset.
    case CUserParamConnection::KIND_BYTES:
        ParseByteList(m_strMemberReferenceArray.at(index), state.mode, size, member);
        break;
    case CUserParamConnection::KIND_EXTERNAL_ID:
        // Without a connection no keying can be read; the member writes nothing but still advances
        // by its declared size.
        if (!state.connection)
            return 1;
        ParseByteList(IdentifierText(state.connection, state.device, state.proxy), state.mode, size, member);
        break;
    case CUserParamConnection::KIND_SLOT_MASK:
        BuildSlotMask(reference, member, state.proxy);
        break;
    case CUserParamConnection::KIND_RACK_SIZE:
        if (size == 0)
            size = kRackSizeBits;
        // Only writing needs the proxy here. After the message the build goes on, and the member's
        // bits are counted but not written.
        if (state.mode == 1 && !state.proxy) {
            OutputParamMessage(KelFormat(ProtocolString(kRackSizeText), QString()), kErrorLevel, nullptr);
            return 1;
        }
        AppendValueBits(GetDisplaySlotCount(state.proxy) & 0xFFFFu, 16, member);
        break;
    default:
        // A variant that no selection replaced writes nothing.
        return 1;
    }
    if (state.mode == 1)
        AppendMemberBits(state.window, size, member, offset, state.bits);
    return 1;
}

// A mark is itself a constant: it first overwrites the word before it, then goes on to be written
// like any other constant.
bool CUserParamAssembly::BuildConstant(BuildState& state, const QString& reference, quint32 offset,
                                       quint32& size)
{
    if (state.configuration == 1 && state.connectionType != CUserParamConnection::kRackAdapterConnection &&
        state.connectionType != CUserParamConnection::kRackModuleConnection && !ApplyMarks(state, reference))
        return false;
    quint32 value = 0;
    if (!ReadConstant(reference, value))
        return false;
    if (size == 0)
        size = ConstantSizeBits(value);
    if (state.mode == 1) {
        QByteArray member;
        // The value is laid out in the next full width, so a 12-bit constant is prepared as 16
        // bits and AppendMemberBits receives both the size and the offset.
        AppendValueBits(value, size <= 8 ? 8 : size <= 16 ? 16 : 32, member);
        AppendMemberBits(state.window, size, member, offset, state.bits);
    }
    return true;
}

// Splits the input left after the header into a first and a second part, in bits. With input 160,
// header 16 and first part 32, rest is 144, first is 32 and second is 112. With input 40, rest is
// 24, which exceeds the header but not the first part, so first is 24 and second is 0. With input
// 24, rest is 8, not above the header, and both are 0.
bool CUserParamAssembly::ApplyMarks(BuildState& state, const QString& reference)
{
    // Unsigned 32-bit arithmetic, as the scanner computes them.
    const quint32 rest = state.input - state.header;
    quint32 first = 0;
    if (state.header < rest && rest < state.firstPart)
        first = rest;
    if (rest >= state.firstPart)
        first = state.firstPart;
    const quint32 second = rest > state.firstPart ? rest - state.firstPart : 0;
    const struct
    {
        const char* mark;
        Qt::CaseSensitivity sensitivity;
        quint32 value;
    } marks[] = {{"0x0c7d", Qt::CaseInsensitive, state.output},
                 {"0x0a7d", Qt::CaseInsensitive, first},
                 {"0x0b7d", Qt::CaseSensitive, second}};
    for (const auto& mark : marks)
        if (IsMark(reference, mark.mark, mark.sensitivity) && !ReplaceLastWord(state.bits, mark.value)) {
            ReportConstant();
            return false;
        }
    return true;
}

// Shared by building and listing, so an unreadable constant ends either one with the same message.
bool CUserParamAssembly::ReadConstant(const QString& reference, quint32& value)
{
    int error = 0;
    value = static_cast<quint32>(ParseEdsNumber(reference, error, 0));
    if (!error)
        return true;
    ReportConstant();
    return false;
}

bool CUserParamAssembly::BuildParamMember(BuildState& state, const QString& reference, quint8 kind,
                                          quint32 offset, quint32& size)
{
    CAppParam* param = nullptr;
    if (!ResolveParamMember(reference, kind, size, state.device, state.proxy, offset, param))
        return false;
    // The parameter's own value is not written. BuildConfigDataSize appends straight to the
    // output, past the window, while the cursor still moves by this member's size.
    if (state.configuration == 1 &&
        param->GetName().trimmed().compare(QStringLiteral("size of config data"), Qt::CaseInsensitive) == 0) {
        BuildConfigDataSize(state.device, state.proxy, state.connection, state.bits);
        return true;
    }
    if (state.mode == 1) {
        QByteArray member;
        GetParamBits(param, member);
        AppendMemberBits(state.window, size, member, offset, state.bits);
    }
    return true;
}

int CUserParamAssembly::BuildSubAssembly(BuildState& state, const QString& reference, quint8 kind,
                                         quint32 offset, quint32& size)
{
    auto* sub = reference.isEmpty()
                    ? nullptr
                    : AsClass<CUserParamAssembly>(FindReferenced(kind, QStringLiteral("Assembly"), reference,
                                                                 state.device, state.proxy));
    // An empty or unresolved reference is left out entirely: the cursor stays put even when a size
    // was declared.
    if (!sub)
        return 0;
    if (sub->GetKey() == GetKey()) {
        ReportSelfReference();
        return -1;
    }
    // Counted before the nested call, whose first step is to test the limit.
    ++*state.counter;
    QByteArray member;
    // The declared size limits the nested build as its window; 0 lets it run to its own end, and
    // the result then becomes the member's size.
    quint32 subSize = size;
    // A sub-assembly's failure is not the outer build's: what it gave stands.
    sub->BuildData(member, state.mode, subSize, state.device, state.proxy, state.connection, offset, 0,
                   *state.counter);
    if (size == 0)
        size = subSize;
    // The offset is 0 because the nested build already started its window at the member's offset;
    // passing it again would skip those bits twice.
    if (state.mode == 1)
        AppendMemberBits(state.window, size, member, 0, state.bits);
    return 1;
}

// The size that a non-empty size text gives: a parameter's value or the
// leading decimal digits, in bytes.
int CUserParamAssembly::BuildDataSize(CAppParam* device, CAppParam* proxy, quint64& size)
{
    if (!m_strSize.contains(QStringLiteral("Param"))) {
        size = quint64(LeadingDecimal(m_strSize)) * 8;
    } else {
        CAppParam* param = FindReferenced(m_bySizeOrigin, QStringLiteral("Params"), m_strSize, device, proxy);
        if (!param)
            return 0;
        // Widened before multiplying: 0x20000000 bytes times 8 would wrap to 0 in 32 bits and slip
        // under the limit below.
        size = static_cast<quint64>(VariantToUInt32(ParamVariant(param))) * 8;
    }
    if (size <= kMaxAssemblyBits)
        return 1;
    ReportOversize();
    return 0;
}

// Divides at the first colon, so "Param5:3" gives "Param5" and bit offset 3. Spaces stay in the
// reference; FindReferenced trims them.
void CUserParamAssembly::SplitMemberReference(const QString& member, QString& reference, quint32& bitOffset)
{
    const qsizetype colon = member.indexOf(u':');
    bitOffset = 0;
    if (colon < 0) {
        reference = member;
        return;
    }
    reference = member.left(colon);
    bitOffset = LeadingDecimal(member.mid(colon + 1));
}

int CUserParamAssembly::ResolveParamMember(const QString& reference, quint8 kind, quint32& size,
                                           CAppParam* device, CAppParam* proxy, quint32 bitOffset,
                                           CAppParam*& param)
{
    param = reference.isEmpty() ? nullptr
                                : FindReferenced(kind, QStringLiteral("Params"), reference, device, proxy);
    quint32 bits = 0;
    if (!param || !GetParamSizeInBits(param, bits))
        return 0;
    // An undeclared size becomes the parameter's full width and the offset is not checked, so a
    // caller that subtracts the offset must compare the two first.
    if (size == 0) {
        size = bits;
        return 1;
    }
    return CheckBitOffset(bitOffset, bits);
}

// An offset equal to the width still passes: for 16 bits, 16 is accepted and 17 refused. A
// parameter of no bits accepts offset 0 only.
int CUserParamAssembly::CheckBitOffset(quint32 bitOffset, quint32 paramBits)
{
    if (paramBits != 0 && bitOffset > paramBits) {
        OutputParamMessage(KelFormat(ProtocolString(kTruncatedEntryText), GetKey()), kErrorLevel, this);
        return 0;
    }
    if (paramBits == 0 && bitOffset != 0) {
        OutputParamMessage(KelFormat(ProtocolString(kBitOffsetText), GetKey(), bitOffset, paramBits),
                           kErrorLevel, this);
        return 0;
    }
    return 1;
}

void CUserParamAssembly::ParseByteList(const QString& text, int mode, quint32& size, QByteArray& bits)
{
    // The declared size already answers a pure size request.
    if (size != 0 && mode == 0)
        return;
    quint32 count = 0;
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        bool read = false;
        const quint32 value = piece.left(2).toUInt(&read, 16);
        // An unreadable piece becomes a zero byte, so the bytes after it keep their places.
        if (mode == 1)
            AppendValueBits(read ? value : 0, 8, bits);
        count += 8;
        // Stops at the first whole byte that covers the size: a declared 12 bits takes two pieces,
        // 16 bits.
        if (size != 0 && count >= size)
            return;
    }
    size = count;
}
