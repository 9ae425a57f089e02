// The assembly rules of target connections and the Connection Manager
// class's entry.

#include "AssemblyConnections.h"

#include "AssemblyAdapter.h"
#include "AssemblyObject.h"
#include "ExpMsgServer.h"
#include "ObjectApi.h"
#include "MrRequest.h"
#include "ObjectManager.h"

#include "../connections/CmTarget.h"
#include "../connections/ConnectionManagerObject.h"
#include "../connections/TargetConnections.h"
#include "../network/PfFrame.h"
#include "wire/ByteReader.h"
#include "wire/CipVocabulary.h"
#include "../os/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

namespace cip = korvo::cip;

// Decides whether a requested target connection may use the assemblies its path names, and links
// the Connection Manager class to the object layer. CMO_Init registers the class and installs the
// two hooks, OBJ_TargetConnectable and CM_VerifyParams_Assemblies. The second picks the
// assemblies, checks sizes, applies the ownership rules for the kind of connection, and then fills
// the target record and marks the points as used. These rules depend on the list of active target
// connections and on the owner and use marks in the points. CMO_ProcessRequest translates a
// request for the class and takes the reply bytes apart again.
constexpr uint16_t kCmExtOwned = 0x0100;
constexpr uint16_t kCmExtTransport = 0x0103;
constexpr uint16_t kCmExtConfigMismatch = 0x0106;
constexpr uint16_t kCmExtConnectionType = 0x0108;
constexpr uint16_t kCmExtSize = 0x0109;
constexpr uint16_t kCmExtNotConfigured = 0x0110;
constexpr uint16_t kCmExtRpi = 0x0111;
constexpr uint16_t kCmExtNoOwner = 0x0119;
constexpr uint16_t kCmMaxInstances = 1;
constexpr uint16_t kCmInstanceSize = 32;
constexpr uint16_t kRunIdleHeader = 4;
constexpr uint16_t kSequenceHeader = 2;

OmClassData gCmClassData;

CipStatusPair Pass()
{
    return CipStatusPair{0, 0};
}

CipStatusPair Fail(uint16_t general, uint16_t extended = 0)
{
    return CipStatusPair{general, extended};
}

bool IsNull(uint16_t type)
{
    // Type 0 is the null connection type: the request opens nothing in that direction.
    return type == 0;
}

// The instances a request's path selects; 0 in ot or to means that the direction is not used.
struct AsmChoice
{
    uint16_t configuration = 0;
    uint16_t ot = 0;
    uint16_t to = 0;
};

CipStatusPair GetAssemblies(const CmForwardOpen& request, const TS_PathInfo& path, AsmChoice& choice)
{
    // The path's instance names the configuration assembly, and the connection points name the
    // data assemblies. Instance 100 with points 101 and 102 gives configuration 100, O->T 101 and
    // T->O 102.
    choice.configuration = static_cast<uint16_t>(path.dwInstance);
    const bool otOn = !IsNull(request.wOtType);
    const bool toOn = !IsNull(request.wToType);
    const uint16_t needed = otOn && toOn ? 2 : (otOn || toOn ? 1 : 0);
    // Only too few connection points are an error; extra ones are ignored.
    if (path.wConnectionPointCount < needed) {
        TRACE_Error("CM_GetAssemblies : Connection Point not set");
        TRACE_Error("CM_GetAssemblies : Path not valid ");
        return Fail(cip::status::kPathSegmentError);
    }
    if (otOn && toOn) {
        if (path.wConnectionPoint1 == 0 || path.wConnectionPoint2 == 0) {
            TRACE_Error("CM_GetAssemblies : OT/TO instance 0 reserved for class");
            return Fail(cip::status::kPathDestinationUnknown);
        }
        choice.ot = path.wConnectionPoint1;
        choice.to = path.wConnectionPoint2;
    } else if (otOn || toOn) {
        // With a single direction the first connection point belongs to that direction, whichever
        // it is, so a T->O-only request also carries its assembly in wConnectionPoint1.
        if (path.wConnectionPoint1 == 0) {
            TRACE_Error(otOn ? "CM_GetAssemblies : TO instance 0 reserved for class"
                             : "CM_GetAssemblies : OT instance 0 reserved for class");
            return Fail(cip::status::kPathDestinationUnknown);
        }
        (otOn ? choice.ot : choice.to) = path.wConnectionPoint1;
    } else if (choice.configuration == 0) {
        // Reached only when both directions are null. With a data direction, configuration 0
        // passes here and is left to the assembly lookup in CM_VerifyParams_Assemblies.
        TRACE_Error("CM_GetAssemblies : Cfg instance 0 reserved for class");
        return Fail(cip::status::kPathDestinationUnknown);
    }
    return Pass();
}

bool ClassOne(const CmForwardOpen& request)
{
    // The low four bits hold the transport class, so 0x01 and 0x81 are both class 1.
    return (request.byTransport & 0x0F) == 1;
}

// Header bytes in front of an assembly's data in a connection: a 32-bit
// run/idle header for an assembly of real-time format 0 (its point's
// kind), a sequence count for transport class 1.
uint16_t HeaderOf(const AsmConnectionPoint* point, const CmForwardOpen& request)
{
    // An assembly of 32 bytes with kind 0 in a class 1 connection needs 32 + 2 + 4 = 38 bytes;
    // with another kind it needs 34.
    uint16_t header = ClassOne(request) ? kSequenceHeader : 0;
    if (point != nullptr && point->wKind == 0)
        header = static_cast<uint16_t>(header + kRunIdleHeader);
    return header;
}

// The point of an O->T assembly: its output point (an exclusive owner's
// data) or a heartbeat input point (input only, listen only).
AsmConnectionPoint* OtPoint(const AsmInstance& ot)
{
    if (ot.lpOutput != nullptr)
        return ot.lpOutput;
    // A plain input point cannot take O->T data. The role is compared without masking, which
    // relies on ADT_ValidateAssembly having stored it without the application flag.
    if (ot.lpInput != nullptr && ot.lpInput->wRoleType != kAsmRoleInput)
        return ot.lpInput;
    return nullptr;
}

uint16_t KindOf(const AsmConnectionPoint* otPoint)
{
    // The O->T point alone decides the kind, so a connection without O->T has none.
    if (otPoint == nullptr)
        return kTargetKindNone;
    switch (otPoint->wRoleType & ~kAsmApplicationRole) {
    case kAsmRoleOutput:
        return kTargetKindExclusiveOwner;
    case kAsmRoleInputOnly:
        return kTargetKindInputOnly;
    case kAsmRoleListenOnly:
        return kTargetKindListenOnly;
    default:
        return kTargetKindNone;
    }
}

bool IsHeartbeat(const AsmConnectionPoint* point)
{
    // Any role but plain input and output counts, which takes in input-only and listen-only
    // points.
    return point != nullptr && point->wRoleType != kAsmRoleInput && point->wRoleType != kAsmRoleOutput;
}

// Configuration data of the path: its length must be the configuration
// assembly's size rounded up to even.
CipStatusPair CheckConfiguration(const AsmInstance* configuration, const TS_PathInfo& path)
{
    // A missing configuration instance has nothing to check against and passes.
    if (configuration == nullptr)
        return Pass();
    const AsmConnectionPoint* point = configuration->lpConfiguration;
    if (point == nullptr) {
        TRACE_Error("CM_VerifyParamsConfAsm : Not Config type (%u)", 0u);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    const uint32_t given = 2u * path.wDataSegmentWords;
    // A 7-byte assembly expects 8 bytes, so four path words pass and three, giving 6, do not. A
    // path with no data also passes, because configuration data is optional.
    const uint32_t size = configuration->wDataSize + (configuration->wDataSize & 1u);
    if (path.lpDataSegment != nullptr && given != 0 && given != size) {
        TRACE_Error("CM_VerifyParamsConfAsm : Configuration size mismatch Size Cfg (%u) Size Req (%u)", size,
                    given);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    return Pass();
}

void ApplyConfiguration(const AsmInstance* configuration, const TS_PathInfo& path)
{
    if (configuration == nullptr || configuration->lpConfiguration == nullptr ||
        path.lpDataSegment == nullptr)
        return;
    AsmConnectionPoint* point = configuration->lpConfiguration;
    const uint32_t given = 2u * path.wDataSegmentWords;
    // Copies no more than the assembly's real size, so the pad byte stays out: of 8 bytes given
    // for a 7-byte assembly, 7 are stored.
    if (point->lpbyData != nullptr && given != 0)
        std::memcpy(point->lpbyData, path.lpDataSegment, std::min<uint32_t>(given, configuration->wDataSize));
}

// The adapter's say, then the configuration data.
CipStatusPair NewIoConnection(uint16_t instance, const AsmInstance* configuration, const TS_PathInfo& path)
{
    // The adapter is asked first, so that a refusal leaves the stored configuration data as it
    // was.
    if (ADT_NewIoConnection(instance) != 0) {
        TRACE_Error("CM_NewIoConnection : Bad Conf from USER_ADT_NewIoConnection");
        TRACE_Error("CM_VerifyParams_Assemblies : Bad Conf from CM_NewIoConnection");
        return Fail(cip::status::kConnectionFailure, kCmExtConfigMismatch);
    }
    ApplyConfiguration(configuration, path);
    return Pass();
}

CipStatusPair CheckOt(const AsmInstance& ot, uint16_t instance, const CmForwardOpen& request)
{
    const AsmConnectionPoint* point = OtPoint(ot);
    if (point == nullptr) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for O->T (0x%X)", instance);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    // The request's size includes the header bytes while the assembly's does not, so they are
    // added before the comparison.
    const uint16_t limit = static_cast<uint16_t>(ot.wDataSize + HeaderOf(point, request));
    const bool heartbeat = IsHeartbeat(point);
    // A limit of 38 accepts sizes 1 to 38, so a shorter O->T is allowed but an empty one is not.
    // Only a non-heartbeat assembly with no data and no header takes size 0, and then nothing
    // else.
    const bool fits =
        limit == 0 && !heartbeat ? request.wOtSize == 0 : request.wOtSize >= 1 && request.wOtSize <= limit;
    if (!fits) {
        TRACE_Error("CM_VerifyParamsOtAsm : OT size mismatch - Instance (%u) - Size Cfg (%u) Size Req (%u)",
                    instance, ot.wDataSize, request.wOtSize);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    return Pass();
}

CipStatusPair CheckTo(const AsmInstance& to, uint16_t instance, const CmForwardOpen& request, uint16_t kind)
{
    const AsmConnectionPoint* point = to.lpInput;
    if (point == nullptr) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for T->O (0x%X)", instance);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    const uint16_t limit = static_cast<uint16_t>(to.wDataSize + HeaderOf(point, request));
    // A heartbeat point has no data to produce for an exclusive owner or a listener, nor for a
    // connection with T->O only, whose kind is none.
    if (IsHeartbeat(point) && kind != kTargetKindInputOnly) {
        TRACE_Error("CM_VerifyParamsToAsm : Not TO type - Instance (%u) - Size Cfg (%u)", instance,
                    to.wDataSize);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    // For a plain input point any size up to the limit will do, 0 included: 16 data bytes with
    // both headers allow 22 but not 23.
    const bool fits = IsHeartbeat(point) ? request.wToSize == limit : request.wToSize <= limit;
    if (!fits) {
        TRACE_Error("CM_VerifyParamsToAsm : TO size mismatch - Instance (%u) - Size Cfg (%u) Size Req (%u)",
                    instance, to.wDataSize, request.wToSize);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    return Pass();
}

bool SameData(const AsmInstance* configuration, const TS_PathInfo& path)
{
    // If either side has no data there is nothing to disagree about, so this counts as the same.
    if (configuration == nullptr || configuration->lpConfiguration == nullptr ||
        path.lpDataSegment == nullptr || configuration->lpConfiguration->lpbyData == nullptr)
        return true;
    // Limits the comparison to the assembly's size, so a differing pad byte does not matter.
    const uint32_t given = std::min<uint32_t>(2u * path.wDataSegmentWords, configuration->wDataSize);
    return std::memcmp(configuration->lpConfiguration->lpbyData, path.lpDataSegment, given) == 0;
}

CipStatusPair IdenticalConfiguration(const AsmInstance* configuration, const TS_PathInfo& path)
{
    // Used when the configuration is already serving a connection: a newcomer must bring the same
    // data and may not overwrite it.
    if (SameData(configuration, path))
        return Pass();
    TRACE_Error("CM_VerifyParams_Assemblies : configuration buffer not identical");
    return Fail(cip::status::kConnectionFailure, kCmExtConfigMismatch);
}

// The first active connection on the T->O assembly, of any kind.
TargetRecord* ConnectionOn(uint16_t toAssembly)
{
    // Inactive records stay in the list, so bActive has to be tested as well.
    for (TargetRecord* record = EIP_TargetListFirst(); record != nullptr; record = record->lpNext)
        if (record->bActive && record->wToAssembly == toAssembly)
            return record;
    return nullptr;
}

uint16_t ToPriorityOf(const LinkRecord& link)
{
    // The two priority bits sit at 26 in the 32-bit parameters and at 10 in the 16-bit ones:
    // 0x4802 shifted right by 10 is 18, and its low two bits give priority 2.
    return link.dwLarge != 0 ? static_cast<uint16_t>((link.dwLargeNetParamTO >> 26) & 3u)
                             : static_cast<uint16_t>((link.wNetParamTO >> 10) & 3u);
}

// The rules of a connection with both directions, by its kind.
CipStatusPair CheckBothByKind(TargetRecord& record, const CmForwardOpen& request, const TS_PathInfo& path,
                              const AsmInstance* configuration, uint16_t toInstance,
                              AsmConnectionPoint* otPoint, const AsmInstance& to)
{
    // The caller must have checked that the T->O assembly has an input point, since it is used
    // here without a test.
    const AsmConnectionPoint* toPoint = to.lpInput;
    const TargetRecord* owner = toPoint->lpOwner;
    switch (record.wKind) {
    case kTargetKindExclusiveOwner: {
        // The output point takes one owner. The bInUse mark, set at the end of
        // CM_VerifyParams_Assemblies, refuses a second request as well.
        if (otPoint->lpOwner != nullptr || otPoint->bInUse) {
            TRACE_Error("CM_VerifyParams_Assemblies : Exclusive Owner, already in use");
            return Fail(cip::status::kConnectionFailure, kCmExtOwned);
        }
        const CipStatusPair applied = NewIoConnection(toInstance, configuration, path);
        if (applied.wGeneralStatus != 0)
            return applied;
        // Other connections may already be fed from this T->O assembly, so the new owner has to
        // match the trigger and priority of the first one found.
        return CheckTriggerAndPriority(EIP_FindOwnerConnection(toInstance, nullptr), request.byTransport,
                                       request.wToPriority,
                                       "Input Only trigger different than Exclusive "
                                       "Owner trigger");
    }
    case kTargetKindInputOnly: {
        // Looks for any active connection on the assembly, because the first one fixes the packet
        // interval and the configuration for those that follow.
        const TargetRecord* existing = ConnectionOn(toInstance);
        if (existing != nullptr) {
            // The intervals must be exactly equal; a slower or faster one is refused, not
            // adjusted.
            if (existing->stLink.T_to_O_API != record.stLink.T_to_O_API) {
                TRACE_Error("CM_VerifyParams_Assemblies() : Only the same RPI are supported");
                return Fail(cip::status::kConnectionFailure, kCmExtRpi);
            }
            const CipStatusPair same = IdenticalConfiguration(configuration, path);
            if (same.wGeneralStatus != 0)
                return same;
        } else {
            // With nobody on the assembly yet, this connection may bring its own configuration
            // data.
            const CipStatusPair applied = NewIoConnection(toInstance, configuration, path);
            if (applied.wGeneralStatus != 0)
                return applied;
        }
        // Either connection may be null here, and a null one passes, so the first input-only
        // connection goes through both checks unhindered.
        const CipStatusPair withOwner =
            CheckTriggerAndPriority(owner, request.byTransport, request.wToPriority,
                                    "Input Only trigger different than Exclusive Owner trigger");
        if (withOwner.wGeneralStatus != 0)
            return withOwner;
        return CheckTriggerAndPriority(existing, request.byTransport, request.wToPriority,
                                       "Input Only trigger different than previous Input Only trigger");
    }
    case kTargetKindListenOnly: {
        // Only the low 16 bits are kept, because they are compared with the 16-bit wNetParamTO of
        // the running connection.
        const uint16_t parameters = static_cast<uint16_t>(request.dwToParameters);
        // A listener produces nothing itself and needs a connection that already feeds the
        // assembly. The point's owner is preferred; without one, any exclusive owner or input-only
        // connection with the same parameters will do.
        const TargetRecord* feeding =
            owner != nullptr ? owner : EIP_FindOwnerConnection(toInstance, &parameters);
        // The lookup above compares parameters only when there is no owner, so an owner's have to
        // be compared here.
        if (owner != nullptr && owner->stLink.wNetParamTO != parameters) {
            TRACE_Error(
                "CM_VerifyParams_Assemblies : Listen only connection, EO connection with different TO "
                "Net Param");
            return Fail(cip::status::kConnectionFailure, kCmExtNoOwner);
        }
        if (feeding == nullptr) {
            TRACE_Error("CM_VerifyParams_Assemblies : Listen only connection, but no EO & IO connection with "
                        "correct TO Net Param");
            return Fail(cip::status::kConnectionFailure, kCmExtNoOwner);
        }
        // A listener may only confirm the configuration; this case never writes it.
        const CipStatusPair same = IdenticalConfiguration(configuration, path);
        if (same.wGeneralStatus != 0)
            return same;
        return CheckTriggerAndPriority(feeding, request.byTransport, request.wToPriority,
                                       "Current connection trigger is different than Listen Only trigger");
    }
    default:
        TRACE_Error("CM_VerifyParams_Assemblies : Path not valid ");
        return Fail(cip::status::kPathSegmentError);
    }
}

CipStatusPair CheckOneDirection(const TS_PathInfo& path, const AsmInstance* configuration, uint16_t kind,
                                AsmConnectionPoint* otPoint, uint16_t toInstance)
{
    // A non-null point means O->T only. Just an exclusive owner makes sense then, since the
    // input-only and listen-only kinds exist for their T->O data.
    if (otPoint != nullptr) {
        if (kind != kTargetKindExclusiveOwner) {
            TRACE_Error("CM_VerifyParams_Assemblies : Path not valid ");
            return Fail(cip::status::kPathSegmentError);
        }
        if (otPoint->lpOwner != nullptr || otPoint->bInUse) {
            TRACE_Error("CM_VerifyParams_Assemblies : Exclusive Owner, already in use");
            return Fail(cip::status::kConnectionFailure, kCmExtOwned);
        }
        // There is no T->O assembly in this case, so the adapter is asked about instance 0.
        return NewIoConnection(0, configuration, path);
    }
    // For T->O only, the first connection sets the configuration and later ones must match it.
    if (ConnectionOn(toInstance) == nullptr)
        return NewIoConnection(toInstance, configuration, path);
    return IdenticalConfiguration(configuration, path);
}

// The request to class 6 in the object layer's terms.
CmObjectRequest CmRequestOf(const MrRequest& request)
{
    CmObjectRequest cm{request.byService, MR_HasInstance(request), request.stPath.dwInstance,
                       MR_HasAttribute(request), request.stPath.wAttribute};
    // Data and items are passed on as pointers into the request and its frame, so both must
    // outlive the returned object.
    cm.data = request.lpbyData;
    cm.dataLength = request.wDataLength;
    // The path length comes in 16-bit words, so 3 words become 6 bytes.
    cm.pathBytes = static_cast<uint16_t>(2u * request.byPathWords);
    const PfFrame* frame = request.lpstFrame;
    cm.session = frame != nullptr ? frame->session : nullptr;
    // The frame's count includes two items that are not in extraItems, so a count of 4 passes on
    // 2.
    if (frame != nullptr && frame->extraItems != nullptr && frame->wItemCount > 2) {
        cm.items = frame->extraItems;
        cm.itemsSize = frame->wExtraItemsSize;
        cm.itemCount = static_cast<uint16_t>(frame->wItemCount - 2u);
    }
    cm.peerIp = frame != nullptr ? frame->dwSourceIp : 0;
    return cm;
}

} // namespace

CipStatusPair CM_VerifyParams_Assemblies(TargetRecord& record, const CmForwardOpen& request,
                                         const TS_PathInfo& path)
{
    // The steps run from cheap to binding: pick the assemblies, look them up, check the sizes,
    // apply the rules for the kind, and only then fill in the record and mark the points.
    AsmChoice choice;
    CipStatusPair status = GetAssemblies(request, path, choice);
    if (status.wGeneralStatus != 0)
        return status;
    const bool configurationOnly = IsNull(request.wOtType) && IsNull(request.wToType);
    // A request that is null in both directions and aimed at Identity instance 1 needs no
    // assembly. It is accepted before the lookup, which would refuse its class, and leaves the
    // record untouched.
    if (configurationOnly && path.wClass == cip::classid::kIdentity && path.dwInstance == 1 &&
        path.wConnectionPointCount == 0 && (path.wLogicalFlags & kTsLogicalAttribute) == 0)
        return Pass();
    const AsmInstance* configuration = ASS_GetAssembly(choice.configuration);
    AsmInstance* ot = choice.ot != 0 ? ASS_GetAssembly(choice.ot) : nullptr;
    AsmInstance* to = choice.to != 0 ? ASS_GetAssembly(choice.to) : nullptr;
    // The configuration instance must exist for every remaining request, while a data assembly
    // must exist only if its direction is in use.
    if (path.wClass != cip::classid::kAssembly || configuration == nullptr ||
        (choice.ot != 0 && ot == nullptr) || (choice.to != 0 && to == nullptr)) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not found (#%u-#%u-#%u)", choice.configuration,
                    choice.ot, choice.to);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    // Has to come before KindOf, which would turn a missing O->T point into kind none, the same as
    // a request with no O->T at all.
    if (ot != nullptr && OtPoint(*ot) == nullptr) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for O->T (0x%X)", choice.ot);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    if (to != nullptr && to->lpInput == nullptr) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for T->O (0x%X)", choice.to);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    AsmConnectionPoint* otPoint = ot != nullptr ? OtPoint(*ot) : nullptr;
    const uint16_t kind = KindOf(otPoint);
    // Must be stored before the rules run, because CheckBothByKind switches on the record's kind.
    record.wKind = kind;
    record.bSafety = (path.wSegmentFlags & kTsSegmentSafety) != 0;
    status = CheckConfiguration(configuration, path);
    // Each later step runs only while the status is still 0, so the first failure is the one
    // reported.
    if (status.wGeneralStatus == 0 && ot != nullptr)
        status = CheckOt(*ot, choice.ot, request);
    // Must come before CheckTo, which by itself would let an input-only connection use a heartbeat
    // T->O point of matching size.
    if (status.wGeneralStatus == 0 && to != nullptr && ot != nullptr && kind == kTargetKindInputOnly &&
        IsHeartbeat(to->lpInput)) {
        TRACE_Error("CM_VerifyParams_Assemblies : Input only but TO assembly is heartbeat");
        status = Fail(cip::status::kConnectionFailure, kCmExtConnectionType);
    }
    if (status.wGeneralStatus == 0 && to != nullptr)
        status = CheckTo(*to, choice.to, request, kind);
    // With both directions null the request only delivers configuration data: no owner is looked
    // for and no point is marked.
    if (status.wGeneralStatus == 0 && configurationOnly)
        ApplyConfiguration(configuration, path);
    else if (status.wGeneralStatus == 0 && ot != nullptr && to != nullptr)
        status = CheckBothByKind(record, request, path, configuration, choice.to, otPoint, *to);
    else if (status.wGeneralStatus == 0)
        status = CheckOneDirection(path, configuration, kind, otPoint, choice.to);
    if (status.wGeneralStatus != 0)
        return status;
    // From here on nothing can refuse the request, so the assemblies are entered only for an
    // accepted one.
    record.wConfigurationAssembly = choice.configuration;
    record.wOtAssembly = choice.ot;
    record.wToAssembly = choice.to;
    // These are the assembly sizes without headers: 32 for a connection that carries 38 bytes.
    record.wConsumedSize = ot != nullptr ? ot->wDataSize : 0;
    record.wProducedSize = to != nullptr ? to->wDataSize : 0;
    record.lpShared = nullptr;
    if (configurationOnly)
        return Pass();
    const bool toMulticast = request.wToType == 1;
    // Connection type 1 is multicast, where one production can serve several consumers, so a
    // running connection that matches is noted for sharing. A listener gets no entry here.
    if (to != nullptr && toMulticast && (kind == kTargetKindExclusiveOwner || kind == kTargetKindInputOnly))
        record.lpShared = GetSimilarXcastTargetCnxn(record, choice.to, nullptr);
    // Only input-only connections are counted, as several of them may use the same point at once.
    if (kind == kTargetKindInputOnly && to != nullptr) {
        ++to->lpInput->wConnections;
        TRACE_Detail(" Inc No of Connections %d", to->lpInput->wConnections);
    }
    // Set for heartbeat points too, but only the exclusive owner rules test it, so input-only and
    // listen-only connections can still share their O->T point.
    if (otPoint != nullptr)
        otPoint->bInUse = true;
    return Pass();
}

CipStatusPair CheckTriggerAndPriority(const TargetRecord* connection, uint8_t transport, uint16_t priority,
                                      const char* callerText)
{
    // No connection to compare with means no conflict; callers rely on this and pass lookup
    // results on unchecked.
    if (connection == nullptr)
        return Pass();
    // Takes bits 4 to 6, leaving out the class below and the direction bit above: 0x01 and 0x81
    // both give trigger 0, while 0x11 gives 1.
    const uint8_t trigger = static_cast<uint8_t>((transport >> 4) & 0x07);
    const uint8_t theirs = static_cast<uint8_t>((connection->stLink.byTransportTrigger >> 4) & 0x07);
    if (trigger != theirs) {
        TRACE_Error("CheckTriggerAndPriority() : Trigger are different");
        if (callerText != nullptr)
            TRACE_Error("CM_VerifyParams_Assemblies() : %s", callerText);
        return Fail(cip::status::kConnectionFailure, kCmExtTransport);
    }
    // The priority argument must already be the bare two-bit value, 0 to 3, as it is compared
    // without shifting.
    if (ToPriorityOf(connection->stLink) != priority) {
        TRACE_Error("CheckTriggerAndPriority() : Priority are different");
        if (callerText != nullptr)
            TRACE_Error("CM_VerifyParams_Assemblies() : %s", callerText);
        return Fail(cip::status::kConnectionFailure, kCmExtConnectionType);
    }
    return Pass();
}

TargetRecord* EIP_FindOwnerConnection(uint16_t toAssembly, const uint16_t* toParameters)
{
    for (TargetRecord* record = EIP_TargetListFirst(); record != nullptr; record = record->lpNext) {
        if (!record->bActive || record->wToAssembly != toAssembly)
            continue;
        // Input-only connections count as well as exclusive owners, in spite of the name;
        // listeners are passed over because they depend on such a connection themselves.
        if (record->wKind != kTargetKindExclusiveOwner && record->wKind != kTargetKindInputOnly)
            continue;
        // Null parameters accept the first candidate, otherwise the T->O parameters must match
        // exactly.
        if (toParameters == nullptr || record->stLink.wNetParamTO == *toParameters)
            return record;
    }
    return nullptr;
}

TargetRecord* GetSimilarXcastTargetCnxn(const TargetRecord& connection, uint16_t toAssembly,
                                        uint16_t* connectionType)
{
    for (TargetRecord* record = EIP_TargetListFirst(); record != nullptr; record = record->lpNext) {
        // Skips the connection asked about, which may itself be in the list.
        if (record == &connection || !record->bActive || record->wToAssembly != toAssembly)
            continue;
        if (record->wKind != kTargetKindExclusiveOwner && record->wKind != kTargetKindInputOnly)
            continue;
        // Bits 13 and 14 hold the connection type and 1 is multicast: 0x2802 gives 1 and
        // qualifies, 0x4802 gives 2 and does not. The packet interval must match too, since a
        // shared production has only one rate.
        if (((record->stLink.wNetParamTO >> 13) & 3u) != 1u ||
            record->stLink.T_to_O_API != connection.stLink.T_to_O_API)
            continue;
        TRACE_Detail("GetSimilarXcastTargetCnxn API equal !");
        // The output is optional and is written only on a match, so a caller must not read it
        // after a null result.
        if (connectionType != nullptr) {
            *connectionType = record->wKind;
            TRACE_Detail("GetSimilarXcastTargetCnxn CnxType = %d", *connectionType);
        }
        return record;
    }
    return nullptr;
}

bool OBJ_TargetConnectable(uint16_t classId, bool hasInstance, uint32_t instance)
{
    if (OM_isRegObjConnectable(classId) == 0)
        return false;
    // A path to the class alone needs only a connectable class.
    if (!hasInstance)
        return true;
    // The range is tested before the cast, or instance 0x10001 would be cut to 1 and find the
    // wrong object.
    if (instance > 0xFFFF || OM_GetObject(classId, static_cast<uint16_t>(instance)) == nullptr) {
        TRACE_Error("Class Object [%d] non-existing instance [%d]", classId, instance);
        return false;
    }
    return true;
}

bool CMO_Init()
{
    gCmClassData = OmClassData{};
    gCmClassData.wRevision = 1;
    OmRegistration registration;
    registration.wClassId = cip::classid::kConnectionManager;
    registration.serviceEntry = CMO_ProcessRequest;
    registration.wMaxInstances = kCmMaxInstances;
    registration.wInstanceSize = kCmInstanceSize;
    registration.classData = &gCmClassData;
    // The class has to be registered before its single instance can be created; if either step
    // fails, no hooks are installed.
    if (!OM_RegisterObject(registration) || OM_CreateObject(cip::classid::kConnectionManager, 1) == nullptr)
        return false;
    CmTargetHooks hooks;
    hooks.connectable = OBJ_TargetConnectable;
    hooks.verifyAssemblies = CM_VerifyParams_Assemblies;
    // The hooks are set before CM_TargetInstall, so they are in place by the time the target side
    // is installed.
    CM_SetTargetHooks(hooks);
    CM_TargetInstall();
    return true;
}

void CMO_Exit()
{
    // Takes down the service handler and the hooks before the class itself, so neither still
    // points here once the class is gone.
    CM_SetTargetServiceHandler(nullptr);
    CM_SetTargetHooks(CmTargetHooks{});
    OM_UnRegisterObject(cip::classid::kConnectionManager);
}

int CMO_ProcessRequest(MrRequest* request)
{
    // Returns 0 here because there is no request to answer; once a reply has been written below,
    // even an error reply, the result is 1.
    if (request == nullptr)
        return 0;
    // Handed over only while the unconnected send server is on; otherwise the service goes to
    // CM_ObjectRequest like the others.
    if (request->byService == cip::service::kUnconnectedSend && EMSRV_UnConnSendServerOn())
        return OBJ_NewUnconnectedSend(request);
    CmObjectRequest cm = CmRequestOf(*request);
    CmReplyItems items{};
    // The items live on this stack frame, so they have to be copied into the request before
    // returning.
    cm.replyItems = &items;
    const std::vector<uint8_t> reply = CM_ObjectRequest(cm);
    request->wReplyItemCount = items.count;
    // Copies the whole fixed-size array whatever the count; wReplyItemCount tells how much of it
    // is meaningful.
    if (items.count != 0)
        std::memcpy(request->abyReplyItems, items.bytes, sizeof items.bytes);
    // {service | 0x80, 0, status, words, words..., data}
    korvo::wire::ByteReader in(reply.data(), reply.size());
    // Steps over the service byte and the zero byte, so the next byte read is the general status.
    in.skip(2);
    request->byGeneralStatus = in.u8();
    const uint8_t words = in.u8();
    request->wExtendedStatus = words > 0 ? in.u16() : 0;
    // The first extended word was read above and only the others are skipped: with 3 words that is
    // 4 bytes, with 0 or 1 nothing.
    in.skip(words > 1 ? 2u * (words - 1u) : 0u);
    // A reply too short for its own header makes the reader fail and counts as having no data.
    const uint32_t length = in.failed() ? 0 : static_cast<uint32_t>(in.remaining());
    // Checked before the copy, so an oversized reply leaves the caller's buffer untouched and goes
    // out as an error without data.
    if (length > request->wReplyCapacity) {
        request->byGeneralStatus = cip::status::kReplyDataTooLarge;
        request->wReplyLength = 0;
        return 1;
    }
    if (length > 0)
        std::memcpy(request->lpbyReplyData, in.current(), length);
    request->wReplyLength = static_cast<uint16_t>(length);
    return 1;
}
