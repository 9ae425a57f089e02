/*
 * Tells whether a header record holds a gzip header, and whether that header stores a name.
 */
#include "GzMemberHeader.h"

#include "GzFormat.h"

namespace edspacker {

bool GzMemberHeader::hasGzipId() const
{
    return id1 == kGzipId1 && id2 == kGzipId2;
}

bool GzMemberHeader::carriesName() const
{
    return hasGzipId() && (flags & kFlagName) != 0 && (!fullName.empty() || fullNameTooLong);
}

} // namespace edspacker
