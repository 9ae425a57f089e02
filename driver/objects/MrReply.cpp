// Answers written into the router's request record.

#include "MrReply.h"

#include "MrRequest.h"
#include "ObjectManager.h"

#include "wire/CipVocabulary.h"

#include <cstring>

// Fills in the reply part of a request record: general status, extended status, data length and,
// on success, the data bytes. Class-level requests are first answered as a complete reply in a
// local buffer through the object manager. Its header is then dropped, and the status or the data
// goes through the same two helpers.
int MR_AnswerStatus(MrRequest* request, uint8_t generalStatus, uint16_t extendedStatus)
{
    request->byGeneralStatus = generalStatus;
    request->wExtendedStatus = extendedStatus;
    request->wReplyLength = 0;
    return 1;
}

int MR_AnswerData(MrRequest* request, const uint8_t* bytes, uint32_t length)
{
    // The capacity is 16 bits wide, so a length that passes here also fits the cast to
    // wReplyLength below.
    if (length > request->wReplyCapacity || (length > 0 && request->lpbyReplyData == nullptr))
        return MR_AnswerStatus(request, korvo::cip::status::kReplyDataTooLarge);
    if (length > 0)
        std::memcpy(request->lpbyReplyData, bytes, length);
    request->byGeneralStatus = korvo::cip::status::kSuccess;
    request->wExtendedStatus = 0;
    request->wReplyLength = static_cast<uint16_t>(length);
    return 1;
}

int MR_AnswerClassLevel(MrRequest* request, const OmClassData& classData, bool allowAll)
{
    uint8_t buffer[16];
    ObjReplyDescriptor reply{buffer, sizeof buffer};
    if (request->byService == korvo::cip::service::kGetAttributeSingle)
        OM_GetClassAttributeSingle(classData, MR_HasAttribute(*request), request->stPath.wAttribute, reply);
    else if (allowAll && request->byService == korvo::cip::service::kGetAttributesAll)
        OM_GetClassAttributeAll(classData, reply);
    else
        return MR_AnswerStatus(request, korvo::cip::status::kServiceNotSupported);
    // {service | 0x80, 0, status, 0} and the data.
    if (buffer[2] != korvo::cip::status::kSuccess)
        return MR_AnswerStatus(request, buffer[2]);
    // The first four bytes are the header, so only the rest is reply data: a wLength of 6 gives 2
    // bytes.
    return MR_AnswerData(request, buffer + 4, reply.wLength - 4u);
}
