/*
 * Keeps the device windows by name: a factory builds each on first load, and m_loaded tracks it
 * through a QPointer, so a window deleted elsewhere reads as absent. Pushed readings are not shown
 * at once: meterReading and probePushes keep the latest value per meter and per probe zone,
 * handOverLater schedules a single handOver, and handOver gives what is kept to the windows still
 * there. The hand-over runs queued on the event loop, or on a timer when the last one was under
 * HandOverSpacingMs ago, both bound to m_turn.
 */
#include "devices/host/DeviceHost.h"

#include "devices/host/DevicePlacement.h"
#include "devices/host/MeterDisplay.h"
#include "devices/host/ProbeDisplay.h"
#include "devices/host/RefreshableWindow.h"
#include "devices/host/TextedWindow.h"
#include "devices/host/Unloading.h"
#include "shell/services/TopLevelWindows.h"
#include "engine/model/WindowNames.h"

#include <algorithm>

#include <utility>

DeviceHost::DeviceHost()
{
    // Both the timer and the queued call run in m_turn's context, so neither reaches handOver once
    // m_turn is destroyed with the host.
    m_handOverLater.setSingleShot(true);
    QObject::connect(&m_handOverLater, &QTimer::timeout, &m_turn, [this] { handOver(); });
}

DeviceHost::~DeviceHost()
{
    for (const QPointer<QWidget> &w : std::as_const(m_loaded))
        delete w.data();
}

void DeviceHost::addWindow(const QString &name, Factory create) { m_factories.insert(name, std::move(create)); }

QWidget *DeviceHost::window(const QString &name) const
{
    // A window being unloaded counts as absent, so pushes skip it and load would build a new one.
    QWidget *w = m_loaded.value(name).data();
    return w && !Unloading::isUnloading(w) ? w : nullptr;
}

bool DeviceHost::provides(const QString &name) const
{
    return name == WindowNames::FrmProbe ? bool(m_probeFactory) : m_factories.contains(name);
}

bool DeviceHost::isLoaded(const QString &name) const { return window(name) != nullptr; }

bool DeviceHost::isVisible(const QString &name) const
{
    const QWidget *w = window(name);
    return w && w->isVisible();
}

QWidget *DeviceHost::load(const QString &name)
{
    if (QWidget *w = window(name))
        return w;
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd() || !*factory)
        return nullptr;
    QWidget *w = (*factory)();
    if (w) {
        // FormAperto finds a window by its name.
        if (w->objectName().isEmpty())
            w->setObjectName(name);
        // The windows already open stay where they are; the new one finds room beside them.
        QHash<QString, const QWidget *> open;
        // The snapshot is taken before the insert, so the new window is not among those it keeps
        // clear of; stale entries pass null, which the placement skips.
        for (auto it = m_loaded.cbegin(); it != m_loaded.cend(); ++it)
            open.insert(it.key(), it.value().data());
        m_loaded.insert(name, w);
        DevicePlacement::placeUnmoved(w, name, m_main, m_probeZones ? m_probeZones() : 0, open,
                                      m_keepClear ? m_keepClear() : QList<QRect>{});
    }
    return w;
}

bool DeviceHost::show(const QString &name, bool modal)
{
    QWidget *w = load(name);
    if (!w)
        return false;
    // Modal without a nested event loop: nothing waits on the window, and tests never block.
    if (modal)
        w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    return true;
}

void DeviceHost::hide(const QString &name)
{
    if (QWidget *w = window(name))
        w->hide();
}

void DeviceHost::unload(const QString &name)
{
    // A window with its own unloader is left to it entirely; m_loaded is not touched.
    if (const auto foreign = m_unloaders.constFind(name); foreign != m_unloaders.constEnd()) {
        (*foreign)();
        return;
    }
    QWidget *w = window(name);
    // The entry goes even when the window is already gone or mid-unload, so a later load starts
    // fresh.
    m_loaded.remove(name);
    if (!w)
        return;
    // Closing first lets the window save its position as it does when the user closes it.
    w->close();
    delete w;
}

void DeviceHost::refresh(const QString &name)
{
    // load creates the window if it is not loaded yet; one that is not a RefreshableWindow is
    // loaded but not refreshed.
    if (auto *r = dynamic_cast<RefreshableWindow *>(load(name)))
        r->refreshFromState();
}

QWidget *DeviceHost::createProbe(int zone, const QString &zoneName)
{
    QWidget *w = m_probeFactory ? m_probeFactory(zone, zoneName) : nullptr;
    // Only zones 0 to 99 are tracked; a probe made for another zone is returned but gets no pushes
    // or texts.
    if (w && zone >= 0 && zone < int(m_probes.size()))
        m_probes[size_t(zone)] = w;
    return w;
}

void DeviceHost::pZona(QWidget *probe, int zone)
{
    if (auto *p = dynamic_cast<ProbeDisplay *>(probe))
        p->pZona(zone);
}

void DeviceHost::applyTexts()
{
    const auto apply = [](const QPointer<QWidget> &w) {
        if (auto *texted = dynamic_cast<TextedWindow *>(w.data()))
            texted->applyTexts();
    };
    std::for_each(m_loaded.cbegin(), m_loaded.cend(), apply);
    std::for_each(m_probes.cbegin(), m_probes.cend(), apply);
}

ProbeDisplay *DeviceHost::probe(int zone) const
{
    if (zone < 0 || zone >= int(m_probes.size()))
        return nullptr;
    return dynamic_cast<ProbeDisplay *>(m_probes[size_t(zone)].data());
}

DeviceHost::ProbePushes *DeviceHost::probePushes(int zone)
{
    if (!probe(zone))
        return nullptr;
    // The zone is marked waiting and one hand-over requested; the caller then sets one field, so a
    // later push of the same kind in the turn replaces an earlier one.
    m_probesWaiting.set(size_t(zone));
    handOverLater();
    return &m_probePushes[size_t(zone)];
}

void DeviceHost::Temperatura(int zone, const QString &text)
{
    if (ProbePushes *p = probePushes(zone))
        p->temperatura = text;
}

void DeviceHost::Tempset(int zone, const QString &text)
{
    if (ProbePushes *p = probePushes(zone))
        p->tempset = text;
}

void DeviceHost::Knob(int zone, const QString &text)
{
    if (ProbePushes *p = probePushes(zone))
        p->knob = text;
}

void DeviceHost::pCol(int zone, int valves)
{
    if (ProbePushes *p = probePushes(zone))
        p->pCol = valves;
}

namespace {
const std::array<QString, 3> &meterNames()
{
    static const std::array<QString, 3> names{WindowNames::FrmVolt, WindowNames::FrmAmp, WindowNames::FrmWatt};
    return names;
}
} // namespace

void DeviceHost::meterReading(int meter, const QString &reading)
{
    // meter is 0, 1 or 2, from Volt, Ampere and Watt; a reading for a meter window that is not
    // loaded is not kept.
    if (!dynamic_cast<MeterDisplay *>(window(meterNames()[size_t(meter)])))
        return;
    m_meterReadings[size_t(meter)] = reading;
    handOverLater();
}

void DeviceHost::Volt(const QString &reading) { meterReading(0, reading); }
void DeviceHost::Ampere(const QString &reading) { meterReading(1, reading); }
void DeviceHost::Watt(const QString &reading) { meterReading(2, reading); }

void DeviceHost::handOverLater()
{
    if (m_handOverAsked)
        return;
    m_handOverAsked = true;
    // A first hand-over counts as spaced enough. Example: the last one 15 ms ago gives a 25 ms
    // timer; 40 ms or more goes straight to the queued call.
    const qint64 since = m_lastHandOver.isValid() ? m_lastHandOver.elapsed() : HandOverSpacingMs;
    if (since < HandOverSpacingMs) {
        m_handOverLater.start(int(HandOverSpacingMs - since));
        return;
    }
    // Queued behind the events already waiting, the slice under way among them.
    QMetaObject::invokeMethod(&m_turn, [this] { handOver(); }, Qt::QueuedConnection);
}

void DeviceHost::handOver()
{
    // Cleared first, so a push made while the windows update schedules another hand-over instead
    // of being lost.
    m_handOverAsked = false;
    m_lastHandOver.start();
    for (size_t m = 0; m < m_meterReadings.size(); ++m) {
        if (!m_meterReadings[m])
            continue;
        // Each reading is taken out before it is shown, and the window looked up again, since it
        // may have closed after the push.
        const QString reading = *std::exchange(m_meterReadings[m], std::nullopt);
        if (auto *meter = dynamic_cast<MeterDisplay *>(window(meterNames()[m])))
            meter->showReading(reading);
    }
    for (int zone = 0; m_probesWaiting.any() && zone < int(m_probesWaiting.size()); ++zone) {
        if (!m_probesWaiting.test(size_t(zone)))
            continue;
        m_probesWaiting.reset(size_t(zone));
        const ProbePushes pushes = std::exchange(m_probePushes[size_t(zone)], ProbePushes{});
        ProbeDisplay *p = probe(zone);
        if (!p)
            continue;
        if (pushes.temperatura)
            p->Temperatura(*pushes.temperatura);
        if (pushes.tempset)
            p->Tempset(*pushes.tempset);
        if (pushes.knob)
            p->Knob(*pushes.knob);
        if (pushes.pCol)
            p->pCol(*pushes.pCol);
    }
    // The flag clears either way; isLoaded keeps refresh, which loads, from reopening an auxiliary
    // window unloaded since the request.
    if (std::exchange(m_auxWaits, false) && isLoaded(WindowNames::FrmAux))
        refresh(WindowNames::FrmAux);
}

QList<WindowRegistry::LoadedWindow> DeviceHost::loadedWindows() const { return TopLevelWindows::loaded(); }

bool DeviceHost::probeOpen(qint64 zone) const
{
    // Only createProbe makes windows with a probe's caption, and only for zones of the table.
    if (zone < 0 || zone >= qint64(m_probes.size()))
        return false;
    const QWidget *w = m_probes[size_t(zone)].data();
    return w && w->windowTitle() == WindowNames::probeCaption(int(zone));
}

bool DeviceHost::windowOpen(const QString &name) const
{
    if (!m_factories.contains(name))
        return WindowRegistry::windowOpen(name);
    const QWidget *w = window(name);
    // load names the window only when the factory left its name empty, so a factory that sets
    // another object name makes this report closed.
    return w && w->objectName() == name;
}

void DeviceHost::AggiornaAux(bool createHidden)
{
    // Loaded at once, so that the next frames see it open; painted with the turn's last state.
    if (createHidden)
        load(WindowNames::FrmAux);
    if (!isLoaded(WindowNames::FrmAux))
        return;
    m_auxWaits = true;
    handOverLater();
}
