// Building originator connections from the connection configuration.

#include "OriginatorBuild.h"

#include "../objects/DiagObjects.h"

#include "CcoObject.h"
#include "IoControlData.h"
#include "IoTypes.h"
#include "OriginatorConnections.h"
#include "OriginatorRecords.h"
#include "OriginatorState.h"

#include "../connections/CcoConnectionRecord.h"
#include "../connections/ScnDeviceRecord.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../os/Trace.h"
#include "../os/buffers/Memory.h"
#include "wire/ByteReader.h"

#include <initializer_list>

namespace {

// Turns configuration instances into originator records. For each class 0 or 1 instance a record
// comes from the pool, its data sizes are worked out from the connection sizes, both directions
// get a buffer, and the record is entered under its connection number. Whether it is enabled at
// once depends on the control data for that number. A failure hands back the buffers and the
// record of that instance and ends the run. Releasing a record undoes the registration first, then
// the buffers, then returns it to the pool.
constexpr uint16_t kTargetOrClass3Flag = 0x0001;
constexpr uint16_t kNormalSizeMask = 0x01FF;
constexpr uint16_t kFormatFieldRunIdle = 0;
constexpr uint16_t kDeviceNumberLast = 257;
constexpr uint8_t kSelectionNormal = 0;
constexpr uint8_t kSelectionLarge = 1;

// Directions without data share one byte that nothing writes.
uint8_t gEmptyBuffer[1];

struct IoSizes
{
    uint16_t output; // O->T data bytes
    uint16_t input;  // T->O data bytes
};

// Reads one little-endian value by its position: kImplOutputOffset is 4, so 8 bytes are skipped.
// HasImplementationData must have accepted the block first.
uint16_t Field(const CcoConnectionRecord& parameters, ImplementationField field)
{
    korvo::wire::ByteReader data(parameters.lpImplementationData, parameters.wImplementationSize);
    data.skip(2u * field);
    return data.u16();
}

bool HasImplementationData(const CcoConnectionRecord& parameters)
{
    return parameters.lpImplementationData != nullptr &&
           parameters.wImplementationSize >= kImplementationDataSize;
}

// Takes the headers off the connection size. With class 1 and a run/idle header, 38 bytes leave 38
// - 2 - 4 = 32 for data; a size no larger than its headers gives 0 instead of wrapping around.
uint16_t DataSize(uint16_t connectionSize, bool class1, uint16_t formatField)
{
    const uint16_t header =
        static_cast<uint16_t>((class1 ? kIoSequenceCountSize : 0) +
                              (formatField == kFormatFieldRunIdle ? kIoRunIdleHeaderSize : 0));
    return connectionSize > header ? static_cast<uint16_t>(connectionSize - header) : 0;
}

bool Buffer(IoDescriptor& descriptor, uint16_t size, bool input, uint16_t offset)
{
    descriptor = IoDescriptor{};
    descriptor.size = size;
    if (size == 0) {
        descriptor.data = gEmptyBuffer;
        return true;
    }
    const StackLayers& layers = EIP_Layers();
    // The layer may supply memory of the I/O image at the configured offset. Such a buffer stays
    // marked as not owned, so FreeBuffers leaves it alone; if the layer returns null, a buffer is
    // allocated instead.
    if (layers.ioImageBuffer != nullptr) {
        descriptor.data = layers.ioImageBuffer(input, offset);
        if (descriptor.data != nullptr)
            return true;
    }
    descriptor.data = static_cast<uint8_t*>(AS_AllocateMemory(size));
    if (descriptor.data == nullptr) {
        TRACE_Error("Allocation of User_IO_GetBufferTO, Failed !");
        return false;
    }
    descriptor.owned = true;
    return true;
}

// Frees what Buffer allocated and clears both descriptors, so a second call finds nothing to free.
// The shared empty byte and image memory are merely forgotten.
void FreeBuffers(OriginatorRecord& record)
{
    for (IoDescriptor* descriptor : {&record.produced, &record.consumed}) {
        if (descriptor->owned && descriptor->data != nullptr)
            AS_FreeMemory(descriptor->data);
        *descriptor = IoDescriptor{};
    }
}

bool IoDataAllocate(uint16_t instance, const IoSizes& sizes, CcoConnectionRecord& parameters,
                    OriginatorRecord& record)
{
    if (!HasImplementationData(parameters)) {
        TRACE_Error("USER_SCN_ValidateConnectionAPI, Failed !, wDeviceNumber = %d", 0);
        return false;
    }
    const uint16_t deviceNumber = Field(parameters, kImplDeviceNumber);
    const uint16_t number = Field(parameters, kImplConnectionNumber);
    const StackLayers& layers = EIP_Layers();
    // Device numbers 0 to 256 are looked up; a larger one leaves the device null and is rejected
    // below.
    ScnDevice* device = layers.scnDevice != nullptr && deviceNumber < kDeviceNumberLast
                            ? layers.scnDevice(deviceNumber)
                            : nullptr;
    if (device == nullptr || device->wConfigured == 0 || instance == 0 || instance > kConnectionNumberLast ||
        number == 0 || number > kConnectionNumberLast) {
        TRACE_Error("USER_SCN_ValidateConnectionAPI, Failed !, wDeviceNumber = %d", deviceNumber);
        return false;
    }
    // When the input buffer fails after the output buffer succeeded, FreeBuffers gives back the
    // first one too.
    if (!Buffer(record.produced, sizes.output, false, Field(parameters, kImplOutputOffset)) ||
        !Buffer(record.consumed, sizes.input, true, Field(parameters, kImplInputOffset))) {
        FreeBuffers(record);
        return false;
    }
    record.deviceNumber = deviceNumber;
    record.device = device;
    record.flags = parameters.wConnectionFlags;
    // The record points at the configuration instance and does not copy it, so the instance must
    // stay in place as long as the record is used.
    record.parameters = &parameters;
    record.instance = instance;
    record.connectionNumber = number;
    record.retryDelay = 0;
    record.attributeSelection = parameters.byAttributeSelection;
    record.state = CNXN_O_STATE_NON_EXISTANT;
    record.link.wGeneralStatus = kStatusEnabling;
    record.link.wExtendedStatus = kEnablingEnabled;
    // The initial transition has to come before the enabling, because
    // EIP_OriginatorEnableConnection refuses a record that is not in the disabled state.
    EIP_SetOriginatorCnxnState(&record, CNXN_O_TRANS_INITIAL, kStatusEnabling, kEnablingEnabled);
    if (IO_ControlDataTest(number))
        EIP_OriginatorEnableConnection(&record);
    ORI_SetConnection(number, &record);
    ORI_SetConnectionNumber(instance, number);
    SD_AddConnection(number);
    return true;
}

bool NewIoConnection(uint16_t instance, CcoConnectionRecord& parameters, uint8_t transport, uint16_t otSize,
                     uint16_t toSize)
{
    TRACE_Detail(" . Originator Class 1 or 0 connection");
    OriginatorRecord* record = ORI_GetFreeRecord();
    if (record == nullptr)
        return false;
    const bool class1 = (transport & kTransportClassMask) == kTransportClass1;
    // The flags hold the O->T format in bits 1-3 and the T->O format in bits 4-6. Flags 0x0010
    // give format 0 for O->T, which has a run/idle header, and format 1 for T->O, which has none.
    const IoSizes sizes{
        DataSize(otSize, class1, static_cast<uint16_t>((parameters.wConnectionFlags >> 1) & 0x07)),
        DataSize(toSize, class1, static_cast<uint16_t>((parameters.wConnectionFlags >> 4) & 0x07)),
    };
    if (!IoDataAllocate(instance, sizes, parameters, *record)) {
        // IoDataAllocate has already let go of its buffers when it fails, so only the record goes
        // back.
        ORI_PutFreeRecord(record);
        return false;
    }
    return true;
}

} // namespace

bool EIP_IsConfigurationValid()
{
    for (uint16_t instance = 1; instance <= CCO_GetMaxInstance(); ++instance) {
        TRACE_Detail("**** EIP_IsConfigurationValid for instance #%u", instance);
        CcoConnectionRecord* parameters = CCO_Instance(instance);
        if (parameters == nullptr)
            continue;
        // These instances get no record here; their status is written straight into the
        // configuration instance.
        if ((parameters->wConnectionFlags & kTargetOrClass3Flag) != 0) {
            TRACE_Detail(" . Target or Class 3 connection");
            parameters->byGeneralStatus = kStatusEnabling;
            parameters->wExtendedStatus = kEnablingEnabled;
            continue;
        }
        uint8_t transport = 0;
        uint16_t otSize = 0;
        uint16_t toSize = 0;
        if (parameters->byAttributeSelection == kSelectionNormal) {
            transport = parameters->byTransportTrigger;
            // The size is the low 9 bits of the normal parameter: 0x4826 gives 0x26, 38 bytes. The
            // large form below keeps it in the low 16 bits.
            otSize = parameters->wNetParamOT & kNormalSizeMask;
            toSize = parameters->wNetParamTO & kNormalSizeMask;
        } else if (parameters->byAttributeSelection == kSelectionLarge) {
            transport = parameters->byLargeTransportTrigger;
            otSize = static_cast<uint16_t>(parameters->dwLargeNetParamOT & 0xFFFF);
            toSize = static_cast<uint16_t>(parameters->dwLargeNetParamTO & 0xFFFF);
        } else {
            TRACE_Error("unmanaged connection parameter attribute selection %d",
                        parameters->byAttributeSelection);
            continue;
        }
        if ((transport & kTransportClassMask) > kTransportClass1)
            continue;
        // One failing instance stops the whole build, while unknown selections and higher
        // transport classes are just skipped. Records built for earlier instances stay registered.
        if (!NewIoConnection(instance, *parameters, transport, otSize, toSize))
            return false;
        TRACE_Detail(" = EIP_TRUE (#%u)", instance);
    }
    return true;
}

bool EIP_CanStartScanner()
{
    const StackLayers& layers = EIP_Layers();
    return layers.stackState != nullptr && layers.stackState() == MODULE_STATE_STANDBY &&
           COCO_State() == kCcoStateComplete;
}

void ORI_ReleaseRecord(OriginatorRecord* record)
{
    if (record == nullptr)
        return;
    // The number is cleared only if it still leads to this record, so another record registered
    // under the same number keeps its entry.
    if (ORI_GetConnection(record->connectionNumber) == record) {
        ORI_SetConnection(record->connectionNumber, nullptr);
        SD_DeleteConnection(record->connectionNumber);
    }
    FreeBuffers(*record);
    ORI_PutFreeRecord(record);
}
