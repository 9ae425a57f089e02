/*
 * Turns the tokens of a rack entry into a device identity and a slot list, and formats the
 * identity as an EDS file name. Loading takes the object's name from its key, so the key must be
 * set first. It stops at the first token that does not read and leaves what was read so far in
 * place.
 */
#include "UserParamRack.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppResources.h"
#include "ParseEdsNumber.h"
#include "UserParamNumericEIP.h"
#include "BaseHostMessages.h"

namespace {

// The field list of a rack entry starts at token 3; fields 6 to 8 are not
// used, the legal slots start at field 9.
constexpr int kFirstIdentityToken = 3;
// Tokens 3 to 7 are the five identity fields and 8 to 10 are skipped; field 9, counted from 1, is
// token 3 + 9 - 1 = 11.
constexpr int kFirstSlotToken = 11;

// The token read as a number cut to the member's width; false with the
// parser's error id, the value stored first.
template <typename T> bool ReadToken(const QStringList& tokens, int index, T& value, int& errorId)
{
    int error = 0;
    // The cast drops high bits without an error of its own: a parsed 258 is stored in an 8-bit
    // revision as 2.
    value = static_cast<T>(ParseEdsNumber(EdsField(tokens, index), error, 0));
    if (!error)
        return true;
    errorId = error;
    return false;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamRack, CAppParam)
KEL_IMPLEMENT_REGISTER(CUserParamRack, u"Param Variant")

void CUserParamRack::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CUserParamRack")))
        RaiseBadPointer("src\\user\\UserParamRack", __LINE__);
}

CUserParamRack::CUserParamRack()
{
    Reset();
}

CUserParamRack::CUserParamRack(const QString& name)
{
    Reset();
    SetName(name);
}

CUserParamRack::~CUserParamRack() = default;

void CUserParamRack::Reset()
{
    VendorID = 0;
    ProductType = 0;
    ProductCode = 0;
    MajorRevision = 0;
    MinorRevision = 0;
}

int CUserParamRack::LoadFromEds(const QStringList& tokens, int& errorId)
{
    SetName(GetKey());
    int token = kFirstIdentityToken;
    // The || chain runs left to right and stops at the first failure, so the token++ steps stay in
    // line with the members.
    if (!ReadToken(tokens, token++, VendorID, errorId) || !ReadToken(tokens, token++, ProductType, errorId) ||
        !ReadToken(tokens, token++, ProductCode, errorId) ||
        !ReadToken(tokens, token++, MajorRevision, errorId) ||
        !ReadToken(tokens, token++, MinorRevision, errorId))
        return 0;
    // An entry of 11 tokens or fewer has no slots and still loads.
    for (token = kFirstSlotToken; token < tokens.size(); ++token) {
        quint16 slot = 0;
        const bool read = ReadToken(tokens, token, slot, errorId);
        // Appended before the check, so a slot that fails to read is in the list too.
        LegalSlot.append(slot);
        if (!read)
            return 0;
    }
    return 1;
}

void CUserParamRack::GetEdsFileName(QString& name) const
{
    // Zero-padded hexadecimal: product code 515 becomes 0203.
    name = QString::asprintf("%04X%04X%04X%02X%02X.eds", VendorID, ProductType, ProductCode, MajorRevision,
                             MinorRevision);
}

void CUserParamRack::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("VendorID"));
    record->_Do(VendorID);
    record->SetName(QStringLiteral("ProductType"));
    record->_Do(ProductType);
    record->SetName(QStringLiteral("ProductCode"));
    record->_Do(ProductCode);
    record->SetName(QStringLiteral("MajorRevision"));
    record->_Do(MajorRevision);
    record->SetName(QStringLiteral("MinorRevision"));
    record->_Do(MinorRevision);
    record->SetName(QStringLiteral("LegalSlot"));
    record->_Do(LegalSlot);
}
