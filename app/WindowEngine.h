#pragma once

#include "shell/main/ShellEngine.h"

class EngineBridge;

// The engine as the main window asks for it. The engine writes into the window's panes, so
// the window is built first and is handed this, which reaches the engine only when the window
// asks something of it, once both exist.
class WindowEngine final : public ShellEngine
{
public:
    // `engine` may still be under construction here.
    WindowEngine(const LinkState &link, EngineBridge &engine) : ShellEngine(link), m_engine(engine) {}

    void CaricaLingua(const QString &language) override;
    bool CaricaConf() override;
    bool SendTCP(const QString &frame) override;
    void SendUsb(const QString &frame, bool quiet) override;
    bool ApriGateway() override;
    void ChiudiMonitor() override;
    void ChiudiCollegamenti() override;

private:
    EngineBridge &m_engine;
};
