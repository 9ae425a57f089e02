// The class registry and its instance lists.

#include "ObjectManager.h"

#include "wire/CipVocabulary.h"
#include "ObjReplyWriter.h"

#include "../os/buffers/AtList.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Ties an instance number to its data block. The numbers sit in a list of their own because the
// data block belongs wholly to the class and has no field for one; an instance therefore takes one
// element in each of the two lists.
struct InstanceReference
{
    uint16_t wInstance;
    void* lpData;
};

// One slot of the registry. A class ID of 0 in its registration marks the slot as free, so a
// default-constructed entry is free and writing the registration is what takes it.
struct ClassEntry
{
    OmRegistration registration;
    // Kept apart from the counter in the class data block, which is optional and belongs to the
    // caller.
    uint16_t wCreated = 0;
    AtList* instances = nullptr;  // the instance data blocks
    AtList* references = nullptr; // {instance number, data block}
};

ClassEntry gClasses[OM_NB_OBJ_MAX];

ClassEntry* FindClass(uint16_t classId)
{
    // Free slots carry class ID 0, so without this test a lookup of 0 would return an unused slot
    // with null lists.
    if (classId == 0)
        return nullptr;
    for (ClassEntry& entry : gClasses)
        if (entry.registration.wClassId == classId)
            return &entry;
    return nullptr;
}

// Gives up both lists before the reset, which would otherwise drop the only pointers to them. The
// null tests let it also undo a registration for which just one list was made. The caller's class
// data block is left as it is, counters included.
void FreeEntry(ClassEntry& entry)
{
    if (entry.instances != nullptr)
        bAtListErase(entry.instances);
    if (entry.references != nullptr)
        bAtListErase(entry.references);
    entry = ClassEntry{};
}

// Walks the list from the front and returns the first match. OM_CreateObject does not look for a
// number already in use, so of two elements with instance 5 the one nearer the front is found
// until it is deleted.
InstanceReference* FindReference(ClassEntry& entry, uint16_t instance)
{
    for (void* data = AtListFirst(entry.references); data != nullptr;
         data = AtListNext(entry.references, data)) {
        auto* reference = static_cast<InstanceReference*>(data);
        if (reference->wInstance == instance)
            return reference;
    }
    return nullptr;
}

} // namespace

bool OM_Init()
{
    // On a first start every slot is free and this does nothing; on a later one it drops what is
    // still registered.
    OM_UnRegisterAll();
    return true;
}

void OM_Exit()
{
    OM_UnRegisterAll();
}

bool OM_RegisterObject(const OmRegistration& registration)
{
    // A limit of 0 instances is refused as well. Refusing a class ID already taken keeps IDs
    // unique, which FindClass relies on when it stops at the first match.
    if (registration.wClassId == 0 || registration.wMaxInstances == 0 ||
        FindClass(registration.wClassId) != nullptr) {
        TRACE_Error(" - OM_RegisterObject, wClassID => 0x%x refused", registration.wClassId);
        return false;
    }
    for (ClassEntry& entry : gClasses) {
        if (entry.registration.wClassId != 0)
            continue;
        // An instance size of 0 still needs an element to link.
        const uint32_t dataSize = registration.wInstanceSize == 0 ? 1 : registration.wInstanceSize;
        entry.instances = bAtListCreate(registration.wMaxInstances, dataSize);
        entry.references = bAtListCreate(registration.wMaxInstances, sizeof(InstanceReference));
        // The slot's registration has not been written yet, so it still counts as free and
        // FreeEntry only has to give back the list that was made.
        if (entry.instances == nullptr || entry.references == nullptr) {
            FreeEntry(entry);
            TRACE_Error(" - OM_RegisterObject, wClassID => 0x%x : no list", registration.wClassId);
            return false;
        }
        // Copies the structure, but the class data and list record pointers inside it still refer
        // to the caller's objects.
        entry.registration = registration;
        entry.wCreated = 0;
        return true;
    }
    TRACE_Error(" - OM_RegisterObject, wClassID => 0x%x : registry full", registration.wClassId);
    return false;
}

bool OM_UnRegisterObject(uint16_t classId)
{
    ClassEntry* entry = FindClass(classId);
    if (entry == nullptr)
        return false;
    // The instance blocks go with their lists, so pointers obtained from OM_CreateObject or
    // OM_GetObject for this class must not be used afterwards.
    FreeEntry(*entry);
    return true;
}

void OM_UnRegisterAll()
{
    for (ClassEntry& entry : gClasses)
        if (entry.registration.wClassId != 0)
            FreeEntry(entry);
}

void* OM_CreateObject(uint16_t classId, uint16_t instance)
{
    ClassEntry* entry = FindClass(classId);
    if (entry == nullptr)
        return nullptr;
    void* data = nullptr;
    void* referenceData = nullptr;
    // Both elements are taken before anything is linked or counted. If the second is not to be
    // had, the first goes back and the class is unchanged.
    if (!bAtListAlloc(entry->instances, &data))
        return nullptr;
    if (!bAtListAlloc(entry->references, &referenceData)) {
        bAtListFree(entry->instances, data);
        return nullptr;
    }
    std::memset(data, 0, entry->registration.wInstanceSize == 0 ? 1 : entry->registration.wInstanceSize);
    auto* reference = static_cast<InstanceReference*>(referenceData);
    reference->wInstance = instance;
    reference->lpData = data;
    bAtListEndPush(entry->instances, data);
    bAtListEndPush(entry->references, reference);
    ++entry->wCreated;
    // The maximum only rises. Creating instances 1, 5 and 3 in a fresh block leaves wMaxInstance
    // at 5 and wNumInstances at 3; deleting 5 afterwards gives 2 instances, with the maximum still
    // 5.
    if (OmClassData* classData = entry->registration.classData) {
        ++classData->wNumInstances;
        if (instance > classData->wMaxInstance)
            classData->wMaxInstance = instance;
    }
    return data;
}

void* OM_GetObject(uint16_t classId, uint16_t instance)
{
    ClassEntry* entry = FindClass(classId);
    if (entry == nullptr)
        return nullptr;
    // The result is null for a class registered without a data block, which looks the same to the
    // caller as an unknown class.
    if (instance == 0)
        return entry->registration.classData;
    InstanceReference* reference = FindReference(*entry, instance);
    return reference == nullptr ? nullptr : reference->lpData;
}

bool OM_DeleteObject(uint16_t classId, uint16_t instance)
{
    ClassEntry* entry = FindClass(classId);
    if (entry == nullptr)
        return false;
    InstanceReference* reference = FindReference(*entry, instance);
    if (reference == nullptr)
        return false;
    // Read before the reference is freed, because the pointer is stored in that element. Each
    // element is then unlinked from its list before it is released.
    void* data = reference->lpData;
    bAtListDelete(entry->references, reference);
    bAtListFree(entry->references, reference);
    bAtListDelete(entry->instances, data);
    bAtListFree(entry->instances, data);
    --entry->wCreated;
    // The block is open to its owner, who may have reset the count, so the test for 0 stops it
    // from wrapping to 65535.
    if (OmClassData* classData = entry->registration.classData;
        classData != nullptr && classData->wNumInstances > 0)
        --classData->wNumInstances;
    return true;
}

uint16_t OM_NumberOfInstances(uint16_t classId)
{
    const ClassEntry* entry = FindClass(classId);
    return entry == nullptr ? 0 : entry->wCreated;
}

bool OM_IsRegistered(uint16_t classId)
{
    return FindClass(classId) != nullptr;
}

uint16_t OM_isRegObjConnectable(uint16_t classId)
{
    const ClassEntry* entry = FindClass(classId);
    return entry != nullptr && entry->registration.bConnectable ? 1 : 0;
}

uint32_t OM_getUnSolRecList(uint16_t classId)
{
    const ClassEntry* entry = FindClass(classId);
    return entry == nullptr ? 0 : entry->registration.dwListId;
}

bool OM_getUnSolRecListPtr(uint16_t classId, EmsrvListRecord** listRecord)
{
    // On false the output is not written. True only means that the class exists: the record stored
    // may still be null.
    const ClassEntry* entry = FindClass(classId);
    if (entry == nullptr || listRecord == nullptr)
        return false;
    *listRecord = entry->registration.listRecord;
    return true;
}

OmServiceEntry OM_GetServiceFunc(uint16_t classId)
{
    const ClassEntry* entry = FindClass(classId);
    return entry == nullptr ? nullptr : entry->registration.serviceEntry;
}

uint32_t OM_RegisteredCount()
{
    uint32_t count = 0;
    for (const ClassEntry& entry : gClasses)
        if (entry.registration.wClassId != 0)
            ++count;
    return count;
}

int OM_GetClassAttributeAll(const OmClassData& classData, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, korvo::cip::service::kGetAttributesAll);
    writer.PutU16(classData.wRevision);
    writer.PutU16(classData.wMaxInstance);
    writer.PutU16(classData.wNumInstances);
    return writer.Finish();
}

int OM_GetClassAttributeSingle(const OmClassData& classData, bool hasAttribute, uint16_t attribute,
                               ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, korvo::cip::service::kGetAttributeSingle);
    if (!hasAttribute)
        return writer.FinishError(korvo::cip::status::kPathSegmentError);
    // The choice is fixed to these three attributes and does not consult wMaxClassAttribute.
    switch (attribute) {
    case 1:
        writer.PutU16(classData.wRevision);
        break;
    case 2:
        writer.PutU16(classData.wMaxInstance);
        break;
    case 3:
        writer.PutU16(classData.wNumInstances);
        break;
    default:
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    }
    return writer.Finish();
}
