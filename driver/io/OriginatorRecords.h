#pragma once
// The originator connection records: the scanner's class 0 and 1
// connections that this station opens, each with its link, its parameter
// record, its data in both directions and its place in one of three lists
// ("To connect", "Connecting", "Connected"). A pool of 128 records, the
// lists, the connection table by connection number (1..131) and the map
// from connection instance to connection number.

#include "IoDescriptor.h"

#include "../connections/LinkRecord.h"

#include <cstdint>

struct CcoConnectionRecord;
struct ScnDevice;

constexpr uint16_t kOriginatorRecordCount = 128;
constexpr uint16_t kConnectionNumberLast = 131;

enum OriginatorState : uint16_t {
    CNXN_O_STATE_NON_EXISTANT = 0,
    CNXN_O_STATE_DISABLED = 1,
    CNXN_O_STATE_TO_CONNECT = 2,
    CNXN_O_STATE_CONNECTING = 3,
    CNXN_O_STATE_CONNECTED = 5,
};

enum OriginatorList : uint8_t { kListNone = 0, kListToOpen, kListInProgress, kListPending, kListFree };

// What the diagnostics count per connection and for the whole scanner.
struct OriginatorCounters
{
    uint32_t openErrors;
    uint32_t refusals;
    uint32_t unconnectedTimeouts;
    uint32_t timeouts;
    uint32_t opened;
};

struct OriginatorRecord
{
    OriginatorRecord* next;
    OriginatorRecord* previous;
    uint8_t list;
    uint16_t flags; // the instance's connection flags
    OriginatorCounters counters;
    uint16_t inUse;
    uint16_t deviceNumber;
    ScnDevice* device;
    IoDescriptor consumed; // T->O
    IoDescriptor produced; // O->T
    LinkRecord link;
    uint16_t connectionNumber;
    CcoConnectionRecord* parameters;
    uint16_t instance;
    uint16_t retryDelay; // 100 ms passes
    uint16_t state;
    uint8_t attributeSelection;
};

bool ORI_ListCreate();
void ORI_ListDestroy();
bool ORI_ListsExist();

// A free record (its link id kept) or null; back to the free list.
OriginatorRecord* ORI_GetFreeRecord();
void ORI_PutFreeRecord(OriginatorRecord* record);

// The lists: a record is in at most one; appending takes it out of its
// current one.
void ORI_Append(uint8_t list, OriginatorRecord* record);
void ORI_Unlink(OriginatorRecord* record);
OriginatorRecord* ORI_First(uint8_t list);
uint16_t ORI_Count(uint8_t list);

// The record whose embedded link this is (null for another link).
OriginatorRecord* ORI_RecordOfLink(const LinkRecord* link);
// The record with this link id (772..899), or null.
OriginatorRecord* ORI_RecordOfLinkId(uint32_t linkId);

// The connection table (1..131).
bool ORI_SetConnection(uint16_t number, OriginatorRecord* record);
OriginatorRecord* ORI_GetConnection(uint16_t number);
// Connection numbers by connection instance (1..131).
uint16_t ORI_GetConnectionNumber(uint16_t instance);
bool ORI_SetConnectionNumber(uint16_t instance, uint16_t number);
void ORI_ClearConnectionNumbers();

// The status code last given to each connection number (77 non existent,
// 68 disabled or connecting, 54 connected, else why it went back to "To
// connect"), and the scanner's totals.
void ORI_ReportStatus(uint16_t number, uint16_t code);
uint16_t ORI_StatusCode(uint16_t number);
OriginatorCounters& ORI_ScannerCounters();
