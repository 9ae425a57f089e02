#pragma once
// The fixed class-level answers of the standard objects served through the
// object API: the Get_Attributes_All data and class attributes 1 to 3.

#include "ObjRequest.h"

#include <cstdint>

struct StandardClassLevel
{
    uint16_t awAll[4];
    uint8_t byAllCount;
    uint16_t awAttribute[3]; // class attributes 1, 2, 3

    int GetAll(const ObjRequestDescriptor& request, ObjReplyDescriptor& reply) const;
    // Without an attribute in the path the answer is 0x04 (path segment
    // error), so the request is never left without a reply.
    int GetSingle(const ObjRequestDescriptor& request, ObjReplyDescriptor& reply) const;
};
