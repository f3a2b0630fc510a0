// A window host that stops the hook from its window procedure while it
// handles the message a window-change callback sent to it: the callback
// waits for the answer, and the stop for the callback's thread. Both builds'
// hook tests run it, each bringing a window to the front its own way.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "displaykit_module.h"

namespace test {

struct StopInSentMessage {
  bool stopReturned = false;  // within 20 s
  LRESULT answer = -1;        // what the callback's send answered
};

namespace stop_in_sent_message {

inline const DisplayKit* g_displayKit = nullptr;
inline std::atomic<HWND> g_host = nullptr;
inline std::atomic<bool> g_sent = false;
inline std::atomic<bool> g_stopped = false;
inline std::atomic<LRESULT> g_answer = -1;

inline LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER) return DefWindowProcW(window, message, wParam, lParam);
  g_displayKit->UnsetWinHook();
  g_stopped = true;
  return 7;
}

// Sends once, whichever window came to the front.
inline void SendToTheHost(char* appName, char* windowSetting) {
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
  if (g_sent.exchange(true)) return;
  g_answer = SendMessageW(g_host, WM_USER, 0, 0);
}

}  // namespace stop_in_sent_message

// With the hook of `displayKit` running: a thread of the host makes its
// window, has `bringToFront` bring a window to the front, and hands out what
// is sent to it until its procedure has stopped the hook.
inline StopInSentMessage StopInsideTheCallbacksMessage(const DisplayKit& displayKit, void (*bringToFront)(HWND)) {
  namespace s = stop_in_sent_message;
  s::g_displayKit = &displayKit;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = s::HostProc;
  windowClass.lpszClassName = L"HookStoppingHost";
  RegisterClassW(&windowClass);
  displayKit.SetWindowChangeCallback(s::SendToTheHost);
  // A stop that never returns would hold the test: it runs beside it, bounded.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([bringToFront, done] {
    const HWND window = CreateWindowExW(0, L"HookStoppingHost", L"Stopping host", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
    s::g_host = window;
    bringToFront(window);
    MSG message;
    while (!s::g_stopped) {
      MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    DestroyWindow(window);
    done->set_value();
  }).detach();
  StopInSentMessage outcome;
  outcome.stopReturned = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  outcome.answer = s::g_answer;
  if (outcome.stopReturned) displayKit.SetWindowChangeCallback(nullptr);
  return outcome;
}

}  // namespace test
