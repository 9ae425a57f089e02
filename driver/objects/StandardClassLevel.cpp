// Class-level answers of the standard objects.

#include "StandardClassLevel.h"

#include "wire/CipVocabulary.h"
#include "ObjReplyWriter.h"

// Builds the replies from the constant tables of a StandardClassLevel, so no state changes and
// both methods differ only in how they pick the words to send.
int StandardClassLevel::GetAll(const ObjRequestDescriptor& request, ObjReplyDescriptor& reply) const
{
    ObjReplyWriter writer(reply, request.byService);
    for (uint8_t i = 0; i < byAllCount; ++i)
        writer.PutU16(awAll[i]);
    return writer.Finish();
}

int StandardClassLevel::GetSingle(const ObjRequestDescriptor& request, ObjReplyDescriptor& reply) const
{
    ObjReplyWriter writer(reply, request.byService);
    if (!request.bHasAttribute)
        return writer.FinishError(korvo::cip::status::kPathSegmentError);
    if (request.wAttribute < 1 || request.wAttribute > 3)
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    // Attributes count from 1: attribute 3 reads awAttribute[2], and the check above keeps the
    // index within 0 to 2.
    writer.PutU16(awAttribute[request.wAttribute - 1]);
    return writer.Finish();
}
