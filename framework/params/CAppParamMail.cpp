/*
 * Describes a mailbox message as a structure of named fields at fixed byte offsets. The
 * constructor hands the field table to the base class, which then serves the fields by index, and
 * the formatted value reads one of them back.
 */
#include "CAppParamMail.h"

#include "CAppParamProfiles.h"

namespace {
constexpr quint16 kU16 = CAppVariant::VT_UI2;
constexpr quint16 kI16 = CAppVariant::VT_I2;
constexpr quint16 kU32 = CAppVariant::VT_UI4;
// The array bit is combined with the byte type, so the field is a run of bytes rather than one.
constexpr quint16 kByteArray = 0x2000 | CAppVariant::VT_UI1;
// An index into m_Header, so it must follow "codef" if the table is reordered.
constexpr unsigned kCodefField = 0;
} // namespace

// The fields are packed without padding: "piduser" starts at 6, takes 4 bytes, and "mode" follows
// at 10. The last one ends at 48 + 1536 = 1584, which is kByteLength. A field that changes size
// moves the offsets after it.
const CAppParamStruct::ST_STRUCTDESC CAppParamMail::m_Header[CAppParamMail::kFieldCount] = {
    {u"codef", 0, kU16, 1},
    {u"status", 2, kI16, 1},
    {u"ticuser_root", 4, kU16, 1},
    {u"piduser", 6, kU32, 1},
    {u"mode", 10, kU16, 1},
    {u"time", 12, kU16, 1},
    {u"stop", 14, kU16, 1},
    {u"nfonc", 16, kU16, 1},
    {u"ncard", 18, kU16, 1},
    {u"nchan", 20, kU16, 1},
    {u"nes", 22, kU16, 1},
    {u"nb", 24, kU16, 1},
    {u"typvar", 26, kU16, 1},
    {u"adr", 28, kU32, 1},
    {u"ticuser_dispcyc", 32, kU16, 1},
    {u"ticuser_protocol", 34, kU16, 1},
    {u"user_threadID", 36, kU32, 1},
    {u"dispcyc_version", 40, kU16, 1},
    {u"DifUserParam", 42, kU32, 1},
    {u"filler", 46, kU16, 1},
    {u"data", 48, kByteArray, 1536},
};

KEL_IMPLEMENT_DYNCREATE(CAppParamMail, CAppParamStruct)

CAppParamMail::CAppParamMail()
{
    DeclareStructure(m_Header, kFieldCount, kByteLength);
}

CAppParamMail::~CAppParamMail() = default;

void CAppParamMail::Serialize(CAppRecord* record)
{
    CAppParamStruct::Serialize(record);
}

int CAppParamMail::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)resources;
    text = QStringLiteral("Codef : ") + GetField(kCodefField).ToString();
    return 1;
}

void CAppParamMail::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamMail"),
                                      QStringLiteral("Param Mail"), QStringLiteral("Mail"), true,
                                      kel::detail::ProfileIcons::None);
}
