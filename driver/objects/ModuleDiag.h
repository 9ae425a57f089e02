#pragma once
// The module diagnostic object (class 0x300, one instance): the module
// information a diagnostics client reads, its statistics, and the vendor
// services that list or read the stack's tables and I/O images.

#include <cstdint>

struct MrRequest;

constexpr uint32_t kMdImageSize = 5000;
constexpr uint32_t kMdTableSize = 132;
constexpr uint32_t kMdMaxReply = 511;
constexpr uint32_t kMdMaxWrite = 1414;
constexpr uint32_t kMdStatisticsSize = 432;

// What the stack above the objects gives the module object; an empty entry
// answers as a module without it would (0, no table).
struct MdSource
{
    // The stack state, bit 15 set while the I/O mode is run.
    uint16_t (*moduleState)() = nullptr;
    // The stack's input or output image (kMdImageSize bytes), or null.
    uint8_t* (*image)(bool input) = nullptr;
    // The exchange's two 132-byte tables (0 update, 1 change), its two
    // tables of 132 u16 (0 status in, 1 status out) and its two flag bytes
    // (0 the user's, 1 the stack's); null while no exchange is on.
    uint8_t* (*table)(unsigned which) = nullptr;
    uint8_t* (*values)(unsigned which) = nullptr;
    uint8_t* (*flag)(unsigned which) = nullptr;
    // Assemblies, devices, connections, total input and output size.
    void (*counts)(uint16_t out5[5]) = nullptr;
    void (*controlTable)(uint8_t out17[17]) = nullptr;
    void (*controlStatus)(uint8_t out46[46]) = nullptr;
    void (*setCcoAccess)(bool on) = nullptr;
    // The device state report and the explicit-message device cache
    // report into the buffer; false when there is none or it needs more
    // room.
    bool (*deviceStates)(uint8_t* buffer, uint32_t capacity, uint32_t& length) = nullptr;
    bool (*deviceCache)(uint8_t* buffer, uint32_t capacity, uint32_t& length) = nullptr;
};
void MD_SetSource(const MdSource& source);

bool MD_bInit();
void MD_Exit();
// The configuration's identifier and file version (0 and 0 until one is
// loaded).
bool MD_SetCnfParams(uint32_t identifier, uint16_t version);
uint16_t MD_CcoAccess();

int MD_ProcessRequest(MrRequest* request);
