// Received I/O datagrams.

#include "IoFrames.h"

#include "IoConsumption.h"
#include "IoTables.h"

#include "../network/PfFrame.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"

bool PF_ReceiveIOFrame(StackMail* mail)
{
    if (mail == nullptr)
        return false;
    PfFrame frame;
    PF_StartReceive(frame, mail, mail->m_lpbyData, mail->m_dwLen);
    frame.wProtocol = kPfProtocolUdp;
    if (!PF_UnEncapsuleFrame(frame) || frame.wFrameType != kPfFrameSequenced) {
        TRACE_Error("PF_ReceiveIOFrame : not an I/O frame (%u bytes)", static_cast<unsigned>(mail->m_dwLen));
        ++IO_Counters().notDecoded;
        return false;
    }
    IO_NotifyFrame(frame, MAIL_UdpSender(mail));
    return false; // the data was copied: the mail goes back to the pool
}
