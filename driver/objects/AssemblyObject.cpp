// The Assembly object: instances, their points and the class's services.

#include "AssemblyObject.h"

#include "ExpMsgServer.h"
#include "MrReply.h"
#include "MrRequest.h"
#include "ObjectManager.h"

#include "wire/CipVocabulary.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

constexpr uint16_t kAssemblyRevision = 2;
// Accepted for the configuration role alone; KindFitsRole refuses it for input only and listen
// only.
constexpr uint16_t kAsmKindAny = 0xFFFF;
constexpr uint16_t kAsmKindFive = 5;
constexpr uint16_t kAsmKindThree = 3;

// Registered by address in ASS_Init and read again for class-level answers, so it has to outlive
// the registration.
OmClassData gAssemblyClassData;
AsmDataChanged gDataChanged = nullptr;
// The instance numbers created (0: a free place).
uint16_t gAssemblyNumbers[ASM_NB_INSTANCE] = {};

// Puts instance in the first place that holds replaced. RememberNumber(100, 0) takes a free place
// for instance 100, and RememberNumber(0, 100) frees it again. When nothing matches, the table
// stays as it is.
void RememberNumber(uint16_t instance, uint16_t replaced)
{
    for (uint16_t& number : gAssemblyNumbers)
        if (number == replaced) {
            number = instance;
            return;
        }
}

// Strips the application flag, so that role comparisons give the same result whether or not the
// application answers for the instance.
uint16_t PlainRole(uint16_t roleType)
{
    return static_cast<uint16_t>(roleType & ~kAsmApplicationRole);
}

// Role 1 takes kind 5 or "any", input only 5 or 3, listen only 3.
bool KindFitsRole(uint16_t roleType, uint16_t kind)
{
    switch (PlainRole(roleType)) {
    case kAsmRoleConfiguration:
        return kind == kAsmKindFive || kind == kAsmKindAny;
    case kAsmRoleInputOnly:
        return kind == kAsmKindFive || kind == kAsmKindThree;
    case kAsmRoleListenOnly:
        return kind == kAsmKindThree;
    // Other roles pass with any kind here; a role without a slot is turned down later by
    // ASS_AttachPoint.
    default:
        return true;
    }
}

// Takes the pointer by reference so that the instance's slot is null afterwards. The point itself
// is always deleted, so it must come from new; its data goes only when the point owns it, and then
// must come from new[].
void FreePoint(AsmConnectionPoint*& point)
{
    if (point == nullptr)
        return;
    if (point->bOwnsData)
        delete[] point->lpbyData;
    delete point;
    point = nullptr;
}

// The one point whose data the instance's attribute 3 is; null when the
// instance has none or a pair of them.
AsmConnectionPoint* DataPoint(const AsmInstance& assembly)
{
    // Each comparison adds 0 or 1. An instance with input and output gives 2 and so has no single
    // data point; one with output alone gives 1 and falls through to lpOutput.
    const int count = (assembly.lpConfiguration != nullptr) + (assembly.lpInput != nullptr) +
                      (assembly.lpOutput != nullptr);
    if (count != 1)
        return nullptr;
    if (assembly.lpConfiguration != nullptr)
        return assembly.lpConfiguration;
    return assembly.lpInput != nullptr ? assembly.lpInput : assembly.lpOutput;
}

int GetData(MrRequest* request, const AsmInstance& assembly, const AsmConnectionPoint& point)
{
    if (!MR_HasAttribute(*request))
        return MR_AnswerStatus(request, korvo::cip::status::kPathSegmentError);
    if (request->stPath.wAttribute != kAsmDataAttribute)
        return MR_AnswerStatus(request, korvo::cip::status::kAttributeNotSupported);
    // The limit itself is already refused: the largest size served is kAsmMaxServedSize - 1.
    if (assembly.wDataSize >= kAsmMaxServedSize)
        return MR_AnswerStatus(request, korvo::cip::status::kAttributeNotSupported);
    // A point without a buffer gives an empty answer, whatever size the instance declares.
    if (point.lpbyData == nullptr)
        return MR_AnswerData(request, nullptr, 0);
    return MR_AnswerData(request, point.lpbyData, assembly.wDataSize);
}

// Writes the bytes given (at most the size) and tells the production when
// they changed the data.
void WriteData(uint16_t instance, AsmConnectionPoint& point, const uint8_t* bytes, uint16_t count)
{
    // Comparing first keeps a repeated write of the same bytes from calling the hook. Null data
    // and a zero count leave before memcmp touches either buffer.
    if (point.lpbyData == nullptr || count == 0 || std::memcmp(point.lpbyData, bytes, count) == 0)
        return;
    std::memcpy(point.lpbyData, bytes, count);
    if (gDataChanged != nullptr)
        gDataChanged(instance);
}

// The order of the checks decides which status a client sees when several apply. The data is
// touched only after all refusals are past.
int SetData(MrRequest* request, uint16_t instance, const AsmInstance& assembly)
{
    if (!MR_HasAttribute(*request))
        return MR_AnswerStatus(request, korvo::cip::status::kPathSegmentError);
    if (request->stPath.wAttribute != kAsmDataAttribute)
        return MR_AnswerStatus(request, korvo::cip::status::kAttributeNotSupported);
    // InstanceService has already made sure that exactly one point exists, so a null input here
    // means that the instance holds only configuration or output data.
    AsmConnectionPoint* point = assembly.lpInput;
    if (point == nullptr)
        return MR_AnswerStatus(request, korvo::cip::status::kAttributeNotSettable);
    // Input-only and listen-only points share the input slot but take no data: an empty write
    // succeeds, any other is refused.
    if (PlainRole(point->wRoleType) != kAsmRoleInput)
        return MR_AnswerStatus(request, request->wDataLength != 0 ? korvo::cip::status::kAttributeNotSettable
                                                                  : korvo::cip::status::kSuccess);
    const uint16_t size = assembly.wDataSize;
    if (size >= kAsmMaxServedSize)
        return MR_AnswerStatus(request, korvo::cip::status::kAttributeNotSupported);
    // Tested before the read-only flag, so a set on a zero-size assembly succeeds even when it is
    // read only, and its data is ignored.
    if (size == 0)
        return MR_AnswerStatus(request, korvo::cip::status::kSuccess);
    if (assembly.wReadOnly == 1)
        return MR_AnswerStatus(request, korvo::cip::status::kPrivilegeViolation);
    const uint16_t given = request->wDataLength;
    if (given == 0)
        return MR_AnswerStatus(request, korvo::cip::status::kNotEnoughData);
    if (given > size)
        return MR_AnswerStatus(request, korvo::cip::status::kTooMuchData);
    // A short write is still applied from the start of the buffer. With size 8 and 4 bytes given,
    // the first 4 are replaced, the last 4 stay, and the answer is kNotEnoughData.
    WriteData(instance, *point, request->lpbyData, given);
    return MR_AnswerStatus(request,
                           given < size ? korvo::cip::status::kNotEnoughData : korvo::cip::status::kSuccess);
}

int InstanceService(MrRequest* request, uint16_t instance, AsmInstance& assembly)
{
    // Comes before the data point check, so an instance handled by the application may hold
    // several points, and its services are not filtered here.
    if (assembly.dwApplicationHandled != 0) {
        // The application answers: the request waits on the stack's list.
        if (!EMSRV_SetListParams(request))
            return MR_AnswerStatus(request, korvo::cip::status::kResourceUnavailable);
        return EMSRV_ProcessRequest(request);
    }
    const AsmConnectionPoint* point = DataPoint(assembly);
    if (point == nullptr)
        return MR_AnswerStatus(request, korvo::cip::status::kObjectStateConflict);
    switch (request->byService) {
    case korvo::cip::service::kGetAttributeSingle:
        return GetData(request, assembly, *point);
    case korvo::cip::service::kSetAttributeSingle:
        return SetData(request, instance, assembly);
    default:
        return MR_AnswerStatus(request, korvo::cip::status::kServiceNotSupported);
    }
}

} // namespace

bool ASS_Init()
{
    // Starts from default values, so nothing is carried over from an earlier registration.
    gAssemblyClassData = OmClassData{};
    gAssemblyClassData.wRevision = kAssemblyRevision;
    OmRegistration registration;
    registration.wClassId = korvo::cip::classid::kAssembly;
    registration.bConnectable = true;
    registration.serviceEntry = ASS_ProcessRequest;
    registration.wMaxInstances = ASM_NB_INSTANCE;
    // The object manager's instances are cast to AsmInstance in this file, so the registered size
    // has to be that of the struct.
    registration.wInstanceSize = sizeof(AsmInstance);
    registration.classData = &gAssemblyClassData;
    return OM_RegisterObject(registration);
}

void ASS_Exit()
{
    // Instances go before the class is unregistered, because ASS_DeleteAssembly finds them through
    // the object manager. It zeroes the table entry during the loop, which does no harm: the loop
    // works on a copy of the number and the array never shrinks.
    for (const uint16_t number : gAssemblyNumbers)
        if (number != 0)
            ASS_DeleteAssembly(number);
    OM_UnRegisterObject(korvo::cip::classid::kAssembly);
    gDataChanged = nullptr;
}

AsmInstance* ASS_GetAssembly(uint16_t instance)
{
    // Instance 0 addresses the class itself, and 0 also marks a free place in the number table.
    if (instance == 0)
        return nullptr;
    return static_cast<AsmInstance*>(OM_GetObject(korvo::cip::classid::kAssembly, instance));
}

// Returns the slot's address so that the caller can fill it. The three input roles share one slot,
// so an instance can hold only one of them.
AsmConnectionPoint** ASS_PointSlot(AsmInstance& assembly, uint16_t roleType)
{
    switch (PlainRole(roleType)) {
    case kAsmRoleConfiguration:
        return &assembly.lpConfiguration;
    case kAsmRoleOutput:
        return &assembly.lpOutput;
    case kAsmRoleInput:
    case kAsmRoleInputOnly:
    case kAsmRoleListenOnly:
        return &assembly.lpInput;
    default:
        return nullptr;
    }
}

// On success the instance owns the point, and ASS_DeleteAssembly frees it. On failure the point is
// not freed here and stays with the caller.
bool ASS_CreateAssembly(uint16_t instance, uint16_t roleType, uint16_t kind, uint16_t size,
                        AsmConnectionPoint* point, uint32_t value)
{
    if (instance == 0 || point == nullptr || !KindFitsRole(roleType, kind))
        return false;
    if (ASS_GetAssembly(instance) != nullptr)
        return false;
    auto* assembly = static_cast<AsmInstance*>(OM_CreateObject(korvo::cip::classid::kAssembly, instance));
    if (assembly == nullptr) {
        TRACE_Error("ASS_CreateAssembly, OM_CreateObject(%u) Failed !", instance);
        return false;
    }
    assembly->wDataSize = size;
    assembly->dwUserValue = value;
    assembly->dwApplicationHandled = (roleType & kAsmApplicationRole) != 0 ? 1 : 0;
    // A role without a slot is found only here, after the instance exists, so the instance is
    // removed again.
    if (!ASS_AttachPoint(instance, point, roleType, kind)) {
        OM_DeleteObject(korvo::cip::classid::kAssembly, instance);
        return false;
    }
    RememberNumber(instance, 0);
    return true;
}

bool ASS_AttachPoint(uint16_t instance, AsmConnectionPoint* point, uint16_t roleType, uint16_t kind)
{
    AsmInstance* assembly = ASS_GetAssembly(instance);
    if (assembly == nullptr || point == nullptr)
        return false;
    AsmConnectionPoint** slot = ASS_PointSlot(*assembly, roleType);
    // An occupied slot is never overwritten, which would lose the point it holds.
    if (slot == nullptr || *slot != nullptr)
        return false;
    point->wRoleType = roleType;
    point->wKind = kind;
    point->wStatus = kAsmStatusUnused;
    *slot = point;
    return true;
}

bool ASS_DeleteAssembly(uint16_t instance)
{
    AsmInstance* assembly = ASS_GetAssembly(instance);
    if (assembly == nullptr)
        return false;
    // The points are reachable only through the instance, so they are freed before the object
    // manager deletes it.
    FreePoint(assembly->lpConfiguration);
    FreePoint(assembly->lpInput);
    FreePoint(assembly->lpOutput);
    RememberNumber(0, instance);
    return OM_DeleteObject(korvo::cip::classid::kAssembly, instance);
}

// There is one hook for all instances; a new one replaces the last, and null turns the
// notification off. ASS_Exit clears it.
void ASS_SetDataChangedHook(AsmDataChanged hook)
{
    gDataChanged = hook;
}

int ASS_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    if (!MR_HasInstance(*request))
        return MR_AnswerStatus(request, korvo::cip::status::kPathSegmentError);
    if (request->stPath.dwInstance == 0) {
        if (request->byService != korvo::cip::service::kGetAttributeSingle)
            return MR_AnswerStatus(request, korvo::cip::status::kServiceNotSupported);
        return MR_AnswerClassLevel(request, gAssemblyClassData, false);
    }
    // The path carries 32 bits but instances have 16. Without the range test, 0x10001 would be cut
    // to 1 and reach the wrong assembly.
    AsmInstance* assembly = request->stPath.dwInstance > 0xFFFF
                                ? nullptr
                                : ASS_GetAssembly(static_cast<uint16_t>(request->stPath.dwInstance));
    if (assembly == nullptr)
        return MR_AnswerStatus(request, korvo::cip::status::kPathDestinationUnknown);
    return InstanceService(request, static_cast<uint16_t>(request->stPath.dwInstance), *assembly);
}
