#pragma once
// The I/O descriptor: one direction of a connection's data as the
// connection layers hold it (its buffer, size, status and the production
// or consumption that carries it), and the application's writes and reads
// through it.

#include <cstdint>

struct IoConsumption;
struct IoProduction;

// A descriptor whose connection is being released takes no more data.
constexpr uint16_t kIoDescriptorReleased = 5;

struct IoDescriptor
{
    uint8_t* data;
    uint16_t size;
    bool owned;      // data allocated for the descriptor (freed with it)
    uint16_t status; // the status record of the data
    uint16_t state;
    IoProduction* production;
    IoConsumption* consumption;
    IoProduction* changeProducer; // the production told of every write
};

// Statuses of writes and reads: 0, or why it was refused.
enum IoDataResult : uint16_t {
    kIoDataOk = 0,
    kIoDataBadState = 4,
    kIoDataBadArgument = 32, // no data, or more than the descriptor holds
};

// Copies the data into the descriptor's buffer and tells its production.
// A length above the descriptor's size is refused: the produced frame has
// room for the connection's size only. 250 without a descriptor.
uint16_t IO_WriteProducedData(IoDescriptor* descriptor, const uint8_t* data, uint32_t length);
// Copies min(length, size) bytes out; the result is the data's status.
uint16_t IO_ReadConsumedData(const IoDescriptor* descriptor, uint8_t* buffer, uint32_t length);
// The data's status, or 250 without a descriptor.
uint16_t IO_DescriptorStatus(const IoDescriptor* descriptor);
