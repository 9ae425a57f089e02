// The assembly rules of target connections and the Connection Manager
// class's entry.

#include "AssemblyConnections.h"

#include "AssemblyObject.h"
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

constexpr uint16_t kCmExtOwned = 0x0100;
constexpr uint16_t kCmExtConfigMismatch = 0x0106;
constexpr uint16_t kCmExtSize = 0x0109;
constexpr uint16_t kCmExtNotConfigured = 0x0110;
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
    return type == 0;
}

struct AsmChoice
{
    uint16_t configuration = 0;
    uint16_t ot = 0;
    uint16_t to = 0;
};

CipStatusPair GetAssemblies(const CmForwardOpen& request, const TS_PathInfo& path, AsmChoice& choice)
{
    choice.configuration = static_cast<uint16_t>(path.dwInstance);
    const bool otOn = !IsNull(request.wOtType);
    const bool toOn = !IsNull(request.wToType);
    const uint16_t needed = otOn && toOn ? 2 : (otOn || toOn ? 1 : 0);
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
        if (path.wConnectionPoint1 == 0) {
            TRACE_Error(otOn ? "CM_GetAssemblies : TO instance 0 reserved for class"
                             : "CM_GetAssemblies : OT instance 0 reserved for class");
            return Fail(cip::status::kPathDestinationUnknown);
        }
        (otOn ? choice.ot : choice.to) = path.wConnectionPoint1;
    } else if (choice.configuration == 0) {
        TRACE_Error("CM_GetAssemblies : Cfg instance 0 reserved for class");
        return Fail(cip::status::kPathDestinationUnknown);
    }
    return Pass();
}

uint16_t OtHeader(const CmForwardOpen& request)
{
    return static_cast<uint16_t>(kRunIdleHeader + ((request.byTransport & 0x0F) == 1 ? kSequenceHeader : 0));
}

uint16_t ToHeader(const CmForwardOpen& request)
{
    return (request.byTransport & 0x0F) == 1 ? kSequenceHeader : 0;
}

// Configuration data of the path: its length must be the configuration
// assembly's size rounded up to even.
CipStatusPair CheckConfiguration(const AsmInstance* configuration, const TS_PathInfo& path)
{
    if (configuration == nullptr)
        return Pass();
    const AsmConnectionPoint* point = configuration->lpConfiguration;
    if (point == nullptr) {
        TRACE_Error("CM_VerifyParamsConfAsm : Not Config type (%u)", 0u);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    const uint32_t given = 2u * path.wDataSegmentWords;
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
    if (point->lpbyData != nullptr && given != 0)
        std::memcpy(point->lpbyData, path.lpDataSegment, std::min<uint32_t>(given, configuration->wDataSize));
}

CipStatusPair CheckOt(const AsmInstance& ot, uint16_t instance, const CmForwardOpen& request)
{
    const AsmConnectionPoint* point = ot.lpOutput != nullptr ? ot.lpOutput : ot.lpInput;
    const bool heartbeat = point != nullptr && point->wRoleType != kAsmRoleInput && point == ot.lpInput;
    if (point == nullptr || (point == ot.lpInput && !heartbeat)) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for O->T (0x%X)", instance);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    const uint16_t limit = static_cast<uint16_t>(ot.wDataSize + OtHeader(request));
    const bool fits = ot.wDataSize == 0 && !heartbeat ? request.wOtSize == 0
                                                      : request.wOtSize >= 1 && request.wOtSize <= limit;
    if (!fits) {
        TRACE_Error("CM_VerifyParamsOtAsm : OT size mismatch - Instance (%u) - Size Cfg (%u) Size Req (%u)",
                    instance, ot.wDataSize, request.wOtSize);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    return Pass();
}

CipStatusPair CheckTo(const AsmInstance& to, uint16_t instance, const CmForwardOpen& request)
{
    if (to.lpInput == nullptr || to.lpInput->wRoleType != kAsmRoleInput) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not configured for T->O (0x%X)", instance);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    if (request.wToSize > to.wDataSize + ToHeader(request)) {
        TRACE_Error("CM_VerifyParamsToAsm : TO size mismatch - Instance (%u) - Size Cfg (%u) Size Req (%u)",
                    instance, to.wDataSize, request.wToSize);
        return Fail(cip::status::kConnectionFailure, kCmExtSize);
    }
    return Pass();
}

// An exclusive owner needs a free O->T assembly; listen only needs an owner
// of its T->O assembly.
CipStatusPair CheckOwnership(const AsmInstance* ot, const AsmInstance* to)
{
    if (ot != nullptr && ot->lpOutput != nullptr && ot->lpOutput->wStatus != kAsmStatusUnused) {
        TRACE_Error("CM_VerifyParams_Assemblies : Exclusive Owner, already in use");
        return Fail(cip::status::kConnectionFailure, kCmExtOwned);
    }
    const bool listenOnly =
        ot != nullptr && ot->lpInput != nullptr && ot->lpInput->wRoleType == kAsmRoleListenOnly;
    if (listenOnly && (to == nullptr || to->lpInput == nullptr || to->lpInput->wStatus == kAsmStatusUnused)) {
        TRACE_Error(
            "CM_VerifyParams_Assemblies : Listen only connection, but no EO & IO connection with correct "
            "TO Net Param");
        return Fail(cip::status::kConnectionFailure, kCmExtNoOwner);
    }
    return Pass();
}

bool SameData(const AsmInstance* configuration, const TS_PathInfo& path)
{
    if (configuration == nullptr || configuration->lpConfiguration == nullptr ||
        path.lpDataSegment == nullptr || configuration->lpConfiguration->lpbyData == nullptr)
        return true;
    const uint32_t given = std::min<uint32_t>(2u * path.wDataSegmentWords, configuration->wDataSize);
    return std::memcmp(configuration->lpConfiguration->lpbyData, path.lpDataSegment, given) == 0;
}

// The request to class 6 in the object layer's terms.
CmObjectRequest CmRequestOf(const MrRequest& request)
{
    CmObjectRequest cm{request.byService, MR_HasInstance(request), request.stPath.dwInstance,
                       MR_HasAttribute(request), request.stPath.wAttribute};
    cm.data = request.lpbyData;
    cm.dataLength = request.wDataLength;
    cm.pathBytes = static_cast<uint16_t>(2u * request.byPathWords);
    cm.session = request.lpstFrame != nullptr ? request.lpstFrame->session : nullptr;
    return cm;
}

} // namespace

CipStatusPair CM_VerifyParams_Assemblies(TargetRecord& record, const CmForwardOpen& request,
                                         const TS_PathInfo& path)
{
    AsmChoice choice;
    CipStatusPair status = GetAssemblies(request, path, choice);
    if (status.wGeneralStatus != 0)
        return status;
    const bool configurationOnly = IsNull(request.wOtType) && IsNull(request.wToType);
    if (configurationOnly && path.wClass == cip::classid::kIdentity && path.dwInstance == 1 &&
        path.wConnectionPointCount == 0 && (path.wLogicalFlags & kTsLogicalAttribute) == 0)
        return Pass();
    const AsmInstance* configuration = ASS_GetAssembly(choice.configuration);
    const AsmInstance* ot = choice.ot != 0 ? ASS_GetAssembly(choice.ot) : nullptr;
    const AsmInstance* to = choice.to != 0 ? ASS_GetAssembly(choice.to) : nullptr;
    if (path.wClass != cip::classid::kAssembly || configuration == nullptr ||
        (choice.ot != 0 && ot == nullptr) || (choice.to != 0 && to == nullptr)) {
        TRACE_Error("CM_VerifyParams_Assemblies : assembly not found (#%u-#%u-#%u)", choice.configuration,
                    choice.ot, choice.to);
        return Fail(cip::status::kConnectionFailure, kCmExtNotConfigured);
    }
    status = CheckConfiguration(configuration, path);
    if (status.wGeneralStatus == 0 && ot != nullptr)
        status = CheckOt(*ot, choice.ot, request);
    if (status.wGeneralStatus == 0 && to != nullptr)
        status = CheckTo(*to, choice.to, request);
    if (status.wGeneralStatus == 0)
        status = CheckOwnership(ot, to);
    if (status.wGeneralStatus == 0 && to != nullptr && to->lpInput->wStatus != kAsmStatusUnused &&
        !SameData(configuration, path)) {
        TRACE_Error("CM_VerifyParams_Assemblies : configuration buffer not identical");
        status = Fail(cip::status::kConnectionFailure, kCmExtConfigMismatch);
    }
    if (status.wGeneralStatus != 0)
        return status;
    record.wConfigurationAssembly = choice.configuration;
    record.wOtAssembly = choice.ot;
    record.wToAssembly = choice.to;
    record.wConsumedSize = ot != nullptr ? ot->wDataSize : 0;
    record.wProducedSize = to != nullptr ? to->wDataSize : 0;
    ApplyConfiguration(configuration, path);
    return Pass();
}

bool OBJ_TargetConnectable(uint16_t classId, bool hasInstance, uint32_t instance)
{
    if (OM_isRegObjConnectable(classId) == 0)
        return false;
    if (!hasInstance)
        return true;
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
    if (!OM_RegisterObject(registration) || OM_CreateObject(cip::classid::kConnectionManager, 1) == nullptr)
        return false;
    CmTargetHooks hooks;
    hooks.connectable = OBJ_TargetConnectable;
    hooks.verifyAssemblies = CM_VerifyParams_Assemblies;
    CM_SetTargetHooks(hooks);
    CM_TargetInstall();
    return true;
}

void CMO_Exit()
{
    CM_SetTargetServiceHandler(nullptr);
    CM_SetTargetHooks(CmTargetHooks{});
    OM_UnRegisterObject(cip::classid::kConnectionManager);
}

int CMO_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    const std::vector<uint8_t> reply = CM_ObjectRequest(CmRequestOf(*request));
    // {service | 0x80, 0, status, words, words..., data}
    korvo::wire::ByteReader in(reply.data(), reply.size());
    in.skip(2);
    request->byGeneralStatus = in.u8();
    const uint8_t words = in.u8();
    request->wExtendedStatus = words > 0 ? in.u16() : 0;
    in.skip(words > 1 ? 2u * (words - 1u) : 0u);
    const uint32_t length = in.failed() ? 0 : static_cast<uint32_t>(in.remaining());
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
