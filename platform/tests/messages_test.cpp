// A thread's message queue and the windows of the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(MessageQueue, PostedMessagesComeInOrderAndQuitEndsTheLoop) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 7, 8));
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0));
  PostQuitMessage(3);
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(message.lParam, 8);
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, AThreadWithoutAQueueTakesNoPostedMessage) {
  DWORD id = 0;
  std::thread([&] { id = GetCurrentThreadId(); }).join();
  // Windows documents ERROR_INVALID_THREAD_ID, Wine answers
  // ERROR_INVALID_PARAMETER: only the failure is checked.
  EXPECT_FALSE(PostThreadMessageW(id, WM_NULL, 0, 0));
}

// A wait for objects and the queue at once: an object first (the lowest
// index), else input of the kinds asked for that is in the queue already.
TEST(MessageQueue, AWaitForObjectsAndInputAnswersWhatIsThere) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));  // looked at: still there
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_TIMER, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  CloseHandle(event);
}

// A set event wakes a thread that waits for it and its queue.
TEST(MessageQueue, AnEventSetByAnotherThreadEndsTheWait) {
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  std::thread setter([event] { SetEvent(event); });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            static_cast<DWORD>(WAIT_OBJECT_0));
  setter.join();
  CloseHandle(event);
}

std::vector<UINT> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE || message == WM_DESTROY) g_seen.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(Windows, OwnWindowGetsCreateAndDestroyAndIsPlaced) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"SuiteTestWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  EXPECT_EQ(RegisterClassW(&windowClass), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  g_seen.clear();
  HWND window = CreateWindowExW(0, L"SuiteTestWindow", L"Test \u7A97\u53E3", WS_OVERLAPPEDWINDOW, 10, 20, 400, 300,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(g_seen, std::vector<UINT>{WM_CREATE});
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  wchar_t text[64] = {};
  EXPECT_EQ(GetClassNameW(window, text, 64), 15);
  EXPECT_STREQ(text, L"SuiteTestWindow");
  EXPECT_EQ(GetWindowTextW(window, text, 5), 4);
  EXPECT_STREQ(text, L"Test");
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(window, &process), GetCurrentThreadId());
  EXPECT_EQ(process, GetCurrentProcessId());
  EXPECT_EQ(FindWindowW(L"SuiteTestWindow", nullptr), window);

  EXPECT_TRUE(SetWindowPos(window, nullptr, 30, 40, 500, 350, SWP_NOZORDER | SWP_NOACTIVATE));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right - rect.left, 500);
  EXPECT_EQ(rect.bottom - rect.top, 350);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetClassNameW(window, text, 64), 0);
}

std::atomic<int> g_sentToAnswering = 0;

LRESULT CALLBACK AnsweringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER + 2) return DefWindowProcW(window, message, wParam, lParam);
  ++g_sentToAnswering;
  return 42;
}

// A window of this process whose class answers WM_USER + 2 with 42.
HWND NewAnsweringWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AnsweringProc;
  windowClass.lpszClassName = L"SuiteAnsweringWindow";
  RegisterClassW(&windowClass);  // registered already by an earlier test
  return CreateWindowExW(0, L"SuiteAnsweringWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                         nullptr);
}

// A message sent to a window of another thread waits until that thread takes
// its messages: a wait for an object takes none, a wait for sent input that
// then peeks for sent messages alone runs it and leaves a posted message.
TEST(Windows, AMessageSentFromAnotherThreadWaitsUntilTheWindowsThreadTakesIt) {
  g_sentToAnswering = 0;
  const HWND window = NewAnsweringWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0));
  const HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(answered, nullptr);
  std::atomic<LRESULT> answer = 0;
  std::thread sender([&] {
    answer = SendMessageW(window, WM_USER + 2, 0, 0);
    SetEvent(answered);
  });
  EXPECT_EQ(WaitForSingleObject(answered, 200), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(g_sentToAnswering, 0);
  MSG message;
  for (int wakes = 0; wakes < 1000; ++wakes) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &answered, 20000, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) {
      EXPECT_EQ(woken, static_cast<DWORD>(WAIT_OBJECT_0));
      break;
    }
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE));
  }
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(g_sentToAnswering, 1);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_TRUE(DestroyWindow(window));
  CloseHandle(answered);
}

// What a window procedure saw of the send it handles.
struct SendSeen {
  std::atomic<BOOL> inSend = -1;
  std::atomic<BOOL> replied = -1;
  std::atomic<bool> senderWentOn = false;
  std::atomic<bool> handled = false;
} g_fromOwnThread, g_fromAnotherThread;
HANDLE g_senderAnswered = nullptr;

// WM_USER + 3 comes from the window's own thread, WM_USER + 4 from another,
// which it answers at once with 5 and then waits for.
LRESULT CALLBACK ReplyingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SendSeen* seen = message == WM_USER + 3 ? &g_fromOwnThread : message == WM_USER + 4 ? &g_fromAnotherThread : nullptr;
  if (!seen) return DefWindowProcW(window, message, wParam, lParam);
  seen->inSend = InSendMessage();
  seen->replied = ReplyMessage(5);
  if (seen->replied) seen->senderWentOn = WaitForSingleObject(g_senderAnswered, 20000) == WAIT_OBJECT_0;
  seen->handled = true;
  return 9;
}

// A thread that handles a message another thread sent is inside a send, and
// can let the sender go on with an answer while the procedure still runs;
// its own answer is then dropped. A message the thread sends itself, or
// none, is no send from another thread: there is nobody to answer.
TEST(Windows, AMessageFromAnotherThreadCanBeAnsweredBeforeItsProcedureReturns) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ReplyingProc;
  windowClass.lpszClassName = L"SuiteReplyingWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND window = CreateWindowExW(0, L"SuiteReplyingWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_senderAnswered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_senderAnswered, nullptr);
  EXPECT_FALSE(InSendMessage());
  EXPECT_FALSE(ReplyMessage(1));

  EXPECT_EQ(SendMessageW(window, WM_USER + 3, 0, 0), 9);
  EXPECT_FALSE(g_fromOwnThread.inSend);
  EXPECT_FALSE(g_fromOwnThread.replied);

  std::atomic<LRESULT> answer = 0;
  std::thread sender([&] {
    answer = SendMessageW(window, WM_USER + 4, 0, 0);
    SetEvent(g_senderAnswered);
  });
  MSG message;
  while (!g_fromAnotherThread.handled) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  sender.join();
  EXPECT_TRUE(g_fromAnotherThread.inSend);
  EXPECT_TRUE(g_fromAnotherThread.replied);
  EXPECT_TRUE(g_fromAnotherThread.senderWentOn);
  EXPECT_EQ(answer, 5);
  EXPECT_FALSE(InSendMessage());
  EXPECT_TRUE(DestroyWindow(window));
  CloseHandle(g_senderAnswered);
}

// A tool that ends tasks posts WM_CLOSE to a program's top-level windows;
// the default procedure destroys the window.
TEST(Windows, APostedCloseReachesTheWindowAndTheDefaultProcedureDestroysIt) {
  const HWND window = NewAnsweringWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_FALSE(IsWindow(window));
}

TEST(Windows, ClassThatIsNotRegisteredMakesNoWindow) {
  EXPECT_EQ(CreateWindowExW(0, L"NoSuchClassAnywhere", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace
