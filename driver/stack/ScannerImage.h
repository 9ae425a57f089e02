#pragma once
// The scanner configuration image: its header, configuration and
// parameter sections and its device records, read with every offset and
// length checked against the image's size, and the I/O image exchange
// with the user that such an image can switch on.

#include <cstdint>

constexpr uint16_t kImageFileVersion = 0x300;
constexpr uint32_t kImageDeviceRecordSize = 46;
constexpr uint32_t kImageAssemblyRecordSize = 14;
constexpr uint32_t kImageMaxDataSize = 5000;

// What a loaded image set up.
struct ScnImageCounts
{
    uint16_t wAssemblies;
    uint16_t wDevices;
    uint16_t wConnections;
    uint16_t wInputSize;
    uint16_t wOutputSize;
};

struct ScnImageParameters
{
    uint16_t wIoControl;
    uint16_t wGeneralEmTimeoutSec;
    uint32_t dwDefaultExplicitRpi;
    uint8_t byEmTick;
    uint8_t byEmTicks;
    uint8_t byIoTick;
    uint8_t byIoTicks;
    uint16_t wInputLimit;
    uint16_t wOutputLimit;
};

// Loads an image of size bytes: 1 when taken. Its devices are configured,
// its connections become connection configuration instances (their sizes
// checked and summed, their rack roles registered) and the connection
// control data is set up, and its assembly records become the adapter
// side's Assembly instances.
bool SCN_LoadConfiguration(const uint8_t* image, uint32_t size, const void* exchangeArea);
// Clears what a load made (connection instances, rack roles, adapter
// assemblies, devices 1..128, counts, exchange).
void SCN_CleanConfiguration();
ScnImageCounts SCN_ImageCounts();
ScnImageParameters SCN_ImageParameters();
// The stack version reported with the counts: 3, 0, 13, 0.
void SCN_GetStackVersion(uint8_t out4[4]);

// The exchange area: ten pointers (input image, output image, control,
// health, status-in, status-out, update and change tables, the user's and
// the stack's handshake flag bytes).
struct ScnExchangeArea
{
    uint8_t* inputImage;
    uint8_t* outputImage;
    uint8_t* control;   // 17
    uint8_t* health;    // 17
    uint8_t* statusIn;  // 264
    uint8_t* statusOut; // 264
    uint8_t* update;    // 132
    uint8_t* change;    // 132
    uint8_t* userFlags;
    uint8_t* stackFlags;
};
bool SCN_ExchangeActive();
// The exchange area while the exchange is on, else null.
const ScnExchangeArea* SCN_ExchangeArea();
// One stack step of the exchange: outputs handed over by the user are taken
// (bit 1), new inputs handed to the user (bit 0).
void SCN_ExchangeStep(const uint8_t* stackInputs, uint8_t* stackOutputs, uint32_t outputSize, bool inputsDue);
// The user side, on the stack's images: at most 5000 bytes from an offset
// below 5001 (from 5001 on nothing is copied); 32 without an exchange.
uint32_t SCN_ReadInputs(uint32_t offset, uint8_t* out, uint32_t length);
uint32_t SCN_WriteOutputs(uint32_t offset, const uint8_t* bytes, uint32_t length);
