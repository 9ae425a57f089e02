// Class-level answers of the standard objects.

#include "StandardClassLevel.h"

#include "CipCodes.h"
#include "ObjReplyWriter.h"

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
        return writer.FinishError(kCipPathSegmentError);
    if (request.wAttribute < 1 || request.wAttribute > 3)
        return writer.FinishError(kCipAttributeNotSupported);
    writer.PutU16(awAttribute[request.wAttribute - 1]);
    return writer.Finish();
}
