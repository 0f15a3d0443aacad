/*
 * Each method forwards the main window's request unchanged to the engine bridge and returns its
 * answer, so the bridge is only touched once the window calls, after both are built.
 */
#include "app/WindowEngine.h"

#include "app/EngineBridge.h"

void WindowEngine::CaricaLingua(const QString &language) { m_engine.CaricaLingua(language); }

bool WindowEngine::CaricaConf() { return m_engine.CaricaConf(); }

bool WindowEngine::SendTCP(const QString &frame) { return m_engine.SendTCP(frame); }

void WindowEngine::SendUsb(const QString &frame, bool quiet) { m_engine.SendUsb(frame, quiet); }

bool WindowEngine::ApriGateway() { return m_engine.ApriGateway(); }

void WindowEngine::ChiudiMonitor() { m_engine.ChiudiMonitor(); }

void WindowEngine::ChiudiCollegamenti() { m_engine.ChiudiCollegamenti(); }
