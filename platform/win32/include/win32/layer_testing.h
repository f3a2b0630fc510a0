// What only tests of the Linux build ask of our Win32 layer.
#pragma once

#include <chrono>
#include <cstddef>

namespace winapi {

// Waits until every thread of the process that has a message queue is
// blocked in GetMessage or MsgWaitForMultipleObjectsEx with nothing to
// deliver at the simulated clock's present reading (no sent or posted
// message, WinEvent call or due timer).
// False when that did not happen within `bound` of host time.
__attribute__((visibility("default"))) bool WaitUntilMessageLoopsIdle(
    std::chrono::milliseconds bound = std::chrono::seconds(20));

// Physical-monitor handles handed out and not yet destroyed.
__attribute__((visibility("default"))) std::size_t OpenPhysicalMonitors();

// Objects of the layer's WMI service (locators, services, enumerators, class
// objects) not yet released.
__attribute__((visibility("default"))) std::size_t LiveWmiObjects();

// Shell-link files the process has loaded (IPersistFile::Load) so far.
__attribute__((visibility("default"))) std::size_t ShellLinkLoads();

// Waitable timers made and not yet closed.
__attribute__((visibility("default"))) std::size_t OpenWaitableTimers();

}  // namespace winapi
