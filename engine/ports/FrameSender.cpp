/*
 * Sends a frame on the serial or command link, as the shared link state chooses, and reports
 * refusals.
 */
#include "engine/ports/FrameSender.h"

#include "engine/model/LinkState.h"

bool FrameSender::Send(const QString &frame)
{
    if (m_link.ModoUsb) {
        SendUsb(frame, false);
        return true;
    }
    return SendTCP(frame);
}

bool FrameSender::Refused() const
{
    return m_link.FrameRefused;
}
