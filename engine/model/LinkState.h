#pragma once

#include <QString>

// State of the gateway links, read by whoever needs to know whether a send is waiting.
struct LinkState
{
    bool ModoUsb = false;      // the gateway is on the serial port
    bool InInvio = false;      // a send waits for its acknowledgement
    bool ConnessoTCP = false;  // command socket connected
    bool ConnessoMon = false;  // monitor socket connected
    bool RilevamentoCom = false; // the options dialog is probing serial ports
    QString BufferCmd;         // command link receive buffer
    QString BufferMon;         // monitor or serial receive buffer
    QString FramePendenti;     // frames queued while a send waits
    // The frame last handed to the command link will never go out: it was no frame, or the
    // queue behind the send under way was full. Unset when it was sent, failed or was queued.
    bool FrameRefused = false;
    // Bytes written to the serial port that it has not passed on yet: a gateway that takes them
    // slowly, or not at all, holds them here.
    qint64 SerialUnsent = 0;
    QString IpGateway;
    QString PortaGateway;
    QString PasswordGateway;   // decimal OPEN password; empty: ask the user
    int IconaTray = 0;         // tray picture index: 0 monitor on, 2 monitor off
};
