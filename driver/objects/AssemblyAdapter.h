#pragma once
// The adapter layer: builds the Assembly instances of the adapter side from
// a configuration image's assembly records, keeps the list of them (six at
// most) and the local slaves they serve, and sums up their connections for
// the Identity object.

#include <cstdint>

struct AsmConnectionPoint;

constexpr uint16_t kAdtListSize = 6;
constexpr uint16_t kAdtLastLocalSlave = 131;

// One assembly record of a configuration image (seven u16).
struct AdtAssemblyRecord
{
    uint16_t wInstance;
    uint16_t wRoleType;
    uint16_t wKind;
    uint16_t wDataSize;
    uint16_t wPairing;
    uint16_t wLocalSlave;
    uint16_t wOffset; // into the shared I/O image
};

// The assemblies a local slave (0..131) uses, 0 where none.
struct AdtLocalSlave
{
    uint16_t wConfiguration;
    uint16_t wInput;
    uint16_t wOutput;
};

bool ADT_Init();
void ADT_Exit();

// A new point of the instance for the role: only while the stack is
// configured (state 1); kind 5 needs the stack's option flag; the instance
// is created when it does not exist, else the role's slot must be free.
// Null on any failure.
AsmConnectionPoint* ADT_CreatePoint(uint16_t instance, uint16_t roleType, uint16_t kind, uint16_t size);
// Completes the instance of the record: its data buffer (private, or in the
// stack's shared I/O images when they are exchanged and `privateBuffers`
// is false), its pairing and local slave, the local slave's record and the
// adapter list.
bool ADT_ValidateAssembly(const AdtAssemblyRecord& record, AsmConnectionPoint* point, bool privateBuffers);
// Deletes the assembly of list entry `index`; false when there is none.
bool ADT_DeletePoint(uint16_t index);
bool ADT_DeleteAll();
uint16_t ADT_AssemblyCount();
uint16_t ADT_AssemblyAt(uint16_t index);

// Totals of the private data buffers made while validating.
uint32_t ADT_OutputTotal();
uint32_t ADT_InputTotal();

// Null for a local slave that no assembly serves.
const AdtLocalSlave* ADT_GetLocalSlave(uint16_t localSlave);

// 0x20 faulted, 0x60 running, 0x70 idle, 0 otherwise.
uint16_t ADT_GetConnectionSummary();
// The adapter's say on a new target I/O connection: 0 accepts.
uint16_t ADT_NewIoConnection(uint16_t instance);

// Told when a local slave gets an assembly (its health bit is cleared) and
// when an assembly is deleted.
using AdtLocalSlaveHook = void (*)(uint16_t localSlave);
void ADT_SetLocalSlaveHooks(AdtLocalSlaveHook added, AdtLocalSlaveHook removed);
