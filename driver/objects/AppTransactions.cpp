// The application transaction table.

#include "AppTransactions.h"

#include "../connections/LinkRecord.h"

#include "MrRequest.h"

#include "../os/buffers/Mail.h"

#include <cstring>

namespace {

// Keeps a fixed pool of request records, so that a later reply can be matched by its ID to the
// link, frame and sender it belongs to. A record is reserved, filled from the request, found again
// by ID and finally released. The wFree field alone tells whether a slot is taken, and the
// functions share the pool and one ID counter.
AppTransaction gTransactions[kAppTransactionCount];
uint16_t gCounter = 0;

uint16_t NextId()
{
    // Runs from 1 to 4096 and then back to 1, which gives the IDs 0x8001 up to 0x9000, as 4096 is
    // 0x1000. An ID comes round again only after 4096 reservations.
    gCounter = gCounter >= kAppTransactionCounterMax ? 1 : static_cast<uint16_t>(gCounter + 1);
    return static_cast<uint16_t>(gCounter | kAppTransactionBase);
}

} // namespace

void APP_InitTransactions()
{
    for (AppTransaction& transaction : gTransactions)
        transaction = AppTransaction{};
    gCounter = 0;
}

AppTransaction* APP_ReserveTransaction()
{
    for (AppTransaction& transaction : gTransactions) {
        if (transaction.wFree == 0)
            continue;
        transaction = AppTransaction{};
        // The cleared record has wFree 1 by default, so the slot has to be marked as taken after
        // the clearing, not before.
        transaction.wFree = 0;
        transaction.wTransactionId = NextId();
        return &transaction;
    }
    return nullptr;
}

AppTransaction* APP_FindTransaction(uint16_t transactionId)
{
    // A released record keeps its old ID, so wFree must be tested too, or a late reply would match
    // it.
    for (AppTransaction& transaction : gTransactions)
        if (transaction.wFree == 0 && transaction.wTransactionId == transactionId)
            return &transaction;
    return nullptr;
}

void APP_ReleaseTransaction(AppTransaction* transaction)
{
    if (transaction != nullptr)
        transaction->wFree = 1;
}

uint32_t APP_UsedTransactions()
{
    uint32_t used = 0;
    for (const AppTransaction& transaction : gTransactions)
        if (transaction.wFree == 0)
            ++used;
    return used;
}

void APP_FillTransaction(AppTransaction& transaction, const MrRequest& request)
{
    // An unconnected request's link is the router's scratch link.
    transaction.lpstLink = request.bConnected ? request.lpstLink : nullptr;
    transaction.bConnected = request.bConnected;
    // A connected reply goes out on the connection's T->O ID.
    transaction.dwConnectionId = request.bConnected && request.lpstLink != nullptr
                                     ? static_cast<uint32_t>(request.lpstLink->CID_Prod)
                                     : request.dwConnectionId;
    transaction.wMaxReplySize = request.wMaxReplySize;
    transaction.byService = request.byService;
    // Without a frame, stFrame and stAddress stay as they were, which is cleared for a freshly
    // reserved record.
    if (request.lpstFrame == nullptr)
        return;
    transaction.stFrame = *request.lpstFrame;
    // The request's mail is released once the request is queued.
    transaction.stFrame.mail = nullptr;
    MailReturnAddress& address = transaction.stAddress;
    std::memcpy(address.abySenderContext, request.lpstFrame->senderContext, sizeof address.abySenderContext);
    address.lpDevice = request.lpstFrame->device;
    address.lpSession = request.lpstFrame->session;
    if (const StackMail* mail = request.lpstFrame->mail) {
        address.dwSessionHandle = mail->m_dwSessionHandle;
        address.dwPeerIp = mail->m_dwPeerIp;
        address.wPeerPort = mail->m_wPeerPort;
    }
}
