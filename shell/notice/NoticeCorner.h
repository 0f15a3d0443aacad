#pragma once

#include <QRect>

struct ShellOptions;

// Where the notice appears until the person moves it: the lower right corner of the primary
// screen, just above the task bar. The probe stack, the character and the device windows
// keep clear of it.
namespace NoticeCorner {

// The pixel row above its place that a notice sliding in covers.
inline constexpr int SlideRow = 1;

// The rows a notice covers in that corner: its place and the row above it.
QRect defaultRect(const QRect &screen, int taskbarPx);
// On the primary screen as it stands now.
QRect defaultRect();
// The rows a notice covers where it shows now: the place stored in the options (as the notice
// brings it inside the work area) and the row above it.
QRect shownRect(const ShellOptions &options);

} // namespace NoticeCorner
