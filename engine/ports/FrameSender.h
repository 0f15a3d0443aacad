#pragma once

#include <QString>

struct LinkState;

// The two send operations that every part of the program uses, and the choice between them.
class FrameSender
{
public:
    explicit FrameSender(const LinkState &link) : m_link(link) {}
    virtual ~FrameSender() = default;

    // True when the gateway acknowledged the frame. False when it did not, or when the frame
    // was queued behind the send under way (it goes out afterwards) or refused (Refused()).
    virtual bool SendTCP(const QString &frame) = 0;
    virtual void SendUsb(const QString &frame, bool quiet) = 0;

    // The serial link when the gateway is on it (ModoUsb), else the command link. True when
    // the frame was written to the serial port or acknowledged on the command link.
    bool Send(const QString &frame);
    // After a Send or SendTCP that returned false: the frame was refused and will never go out
    // (the command link's queue behind the send under way was full, or it was no frame).
    bool Refused() const;

private:
    const LinkState &m_link;
};
