#pragma once
// The application transactions ("AppObj"): what ties a request handed to
// the application side to the link and frame its later reply goes back on.

#include "../network/PfFrame.h"

#include <cstdint>

struct LinkRecord;
struct MrRequest;

constexpr uint32_t kAppTransactionCount = 129;
// IDs are (counter | 0x8000) with the counter running 1 ... 4096.
constexpr uint16_t kAppTransactionBase = 0x8000;
constexpr uint16_t kAppTransactionCounterMax = 4096;
// IDs above this one mark Unconnected Send requests (the ID plus 0x1000).
constexpr uint16_t kAppTransactionLastId = 0x9000;
constexpr uint16_t kUnconnectedSendOffset = 0x1000;

// Where the reply of a target request goes: the fields of the request's
// mail the answer needs (the mail itself is released once queued).
struct MailReturnAddress
{
    void* lpDevice = nullptr;
    void* lpSession = nullptr;
    uint8_t abySenderContext[8] = {};
    uint32_t dwSessionHandle = 0;
    uint32_t dwPeerIp = 0;
    uint16_t wPeerPort = 0;
};

struct AppTransaction
{
    uint16_t wFree = 1;
    uint16_t wTransactionId = 0;
    LinkRecord* lpstLink = nullptr;
    PfFrame stFrame{};
    MailReturnAddress stAddress{};
    bool bConnected = false;
    uint32_t dwConnectionId = 0;
    uint16_t wMaxReplySize = 0;
    uint8_t byService = 0;
};

void APP_InitTransactions();
// The first free record, cleared, with the next ID; null when all are used.
AppTransaction* APP_ReserveTransaction();
AppTransaction* APP_FindTransaction(uint16_t transactionId);
void APP_ReleaseTransaction(AppTransaction* transaction);
uint32_t APP_UsedTransactions();
// Copies the request's link, frame and return address into the record.
void APP_FillTransaction(AppTransaction& transaction, const MrRequest& request);
