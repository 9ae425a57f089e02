// The hand-over of request frames to the frame layer.

#include "CipFrame.h"

#include <atomic>

namespace {

std::atomic<CipFrameSender> gSender{nullptr};

} // namespace

void CIP_SetRequestSender(CipFrameSender sender)
{
    gSender.store(sender);
}

CipFrameSender CIP_RequestSender()
{
    return gSender.load();
}

bool CIP_SendRequest(const CipRequestFrame& frame)
{
    const CipFrameSender sender = gSender.load();
    return sender != nullptr && sender(frame);
}
