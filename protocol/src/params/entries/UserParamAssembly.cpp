/*
 * Fills an assembly entry from the tokens of an EDS entry and stores it. LoadFromEds takes the
 * texts from fixed positions and passes each size and reference pair to AppendMember, which keeps
 * three parallel arrays in step by index. SetOrigins may then mark the members as coming from the
 * proxy entry, and Serialize writes the texts, arrays and origins under their field names.
 */
#include "UserParamAssembly.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "ParseEdsNumber.h"
#include "UserParamNumericEIP.h"
#include "BaseHostMessages.h"
#include "UserDeviceQueries.h"
#include "UserServices.h"

namespace {

// Tokens 0 to 2 are the keyword, the number and "=", so the fields start at 3. Tokens 7 and 8 are
// not read.
constexpr int kNameToken = 3;
constexpr int kPathToken = 4;
constexpr int kSizeToken = 5;
constexpr int kDescriptorToken = 6;
// The members follow as pairs (size, reference) from token 9.
constexpr int kFirstMemberToken = 9;
constexpr int kWarningLevel = 1;

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamAssembly, CAppParam)
KEL_IMPLEMENT_REGISTER(CUserParamAssembly, u"Param Assembly")

void CUserParamAssembly::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserParamAssembly")))
        RaiseBadPointer("src\\user\\UserParamAssembly", __LINE__);
}

CUserParamAssembly::CUserParamAssembly()
{
    Reset();
}

CUserParamAssembly::CUserParamAssembly(const QString& name)
{
    Reset();
    SetName(name);
}

CUserParamAssembly::~CUserParamAssembly() = default;

void CUserParamAssembly::Reset()
{
    // The member arrays are not touched: both constructors call this while they are still empty.
    m_strPath.clear();
    m_strSize.clear();
    m_strDescriptor.clear();
    m_byPathOrigin = 0;
    m_bySizeOrigin = 0;
    m_byDescOrigin = 0;
    m_bSubstituted = 0;
}

void CUserParamAssembly::AppendMember(quint32 size, QString reference)
{
    // The key must be known by now, or a self-reference goes unnoticed. The member is kept with an
    // empty reference (kind 0), so its size still counts and later members keep their places.
    if (reference == GetKey()) {
        OutputParamMessage(KelFormat(ProtocolString(kSelfReferenceText), GetKey()), kWarningLevel, this);
        reference.clear();
    }
    m_dwMemberSizeArray.append(size);
    // Bit 7 is kept clear, since SetOrigins uses it for the proxy origin.
    m_byRefArray.append(static_cast<char>(ClassifyFieldKind(reference) & ~kProxyOrigin));
    m_strMemberReferenceArray.append(reference);
}

void CUserParamAssembly::LoadFromEds(const QStringList& tokens)
{
    SetName(EdsField(tokens, kNameToken));
    m_strPath = EdsField(tokens, kPathToken);
    m_strSize = EdsField(tokens, kSizeToken).trimmed();
    m_strDescriptor = EdsField(tokens, kDescriptorToken);
    // From token 9 on, "16", "Param1", "8" gives the members (16, "Param1") and (8, ""). A size of
    // 70000 is kept as 4464.
    for (int token = kFirstMemberToken; token < tokens.size(); token += 2) {
        int error = 0;
        // The size is kept, cut to 16 bits, whether or not it reads; a last
        // size without a reference is an empty member of that size.
        const auto size = static_cast<quint16>(ParseEdsNumber(tokens.at(token), error, 0));
        AppendMember(size, EdsField(tokens, token + 1));
    }
}

void CUserParamAssembly::SetOrigins(quint8 pathOrigin, quint8 sizeOrigin, quint8 descOrigin, bool ownMembers)
{
    m_byPathOrigin = pathOrigin;
    m_bySizeOrigin = sizeOrigin;
    m_byDescOrigin = descOrigin;
    if (ownMembers)
        return;
    // The addition wraps in 8 bits and so flips bit 7: 0x02 becomes 0x82, and a second call makes
    // it 0x02 again. Call it once for each change of origin.
    for (char& kind : m_byRefArray)
        kind = static_cast<char>(static_cast<quint8>(kind) + kProxyOrigin);
}

void CUserParamAssembly::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("m_strPath"));
    record->_Do(m_strPath);
    record->SetName(QStringLiteral("m_strSize"));
    record->_Do(m_strSize);
    record->SetName(QStringLiteral("m_strDescriptor"));
    record->_Do(m_strDescriptor);
    // References, kinds and sizes belong together by index, so all three arrays are stored.
    record->SetName(QStringLiteral("m_strMemberReferenceArray"));
    record->_Do(m_strMemberReferenceArray);
    record->SetName(QStringLiteral("m_byRefArray"));
    record->_Do(m_byRefArray);
    record->SetName(QStringLiteral("m_dwMemberSizeArray"));
    record->_Do(m_dwMemberSizeArray);
    record->SetName(QStringLiteral("m_bySizeOrigin"));
    record->_Do(m_bySizeOrigin);
    record->SetName(QStringLiteral("m_byDescOrigin"));
    record->_Do(m_byDescOrigin);
    record->SetName(QStringLiteral("m_byPathOrigin"));
    record->_Do(m_byPathOrigin);
}
