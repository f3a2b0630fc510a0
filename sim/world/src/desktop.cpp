/*
 * Holds the simulated desktop: processes, windows kept topmost first, the foreground handle,
 * start-menu folders and the taskbar height, all guarded by mutex_. Listeners sit behind a
 * separate lock. It is registered as the "desktop" section, so loading a machine calls either Load
 * or Reset. Focus and the broadcasts send DesktopEvents to every listener without holding mutex_.
 */
#include "sim/desktop.h"

#include <algorithm>

#include "sim/world.h"

namespace sim {

namespace {

// Reads a whole number that must fit into 32 bits; the fallback applies only when the key is
// absent.
std::int32_t Int32(const Node& node, std::string_view key, std::int32_t fallback = 0) {
  const std::int64_t value = node.Int(key, fallback);
  if (value < INT32_MIN || value > INT32_MAX) node.Fail(std::string(key) + " does not fit into 32 bits");
  return static_cast<std::int32_t>(value);
}

Process LoadProcess(const Node& node) {
  node.AllowOnly({"id", "image", "access"});
  Process process;
  process.id = static_cast<std::uint32_t>(node.Int("id"));
  process.imagePath = node.String("image");
  // access keeps the Process default when absent and must be one of the three words.
  process.access = node.String("access", process.access);
  if (process.access != "full" && process.access != "limited" && process.access != "none")
    node.Fail("access must be \"full\", \"limited\" or \"none\"");
  return process;
}

Window LoadWindow(const Node& node) {
  node.AllowOnly({"class", "title", "process", "visible", "minimized", "maximized", "rect"});
  Window window;
  window.className = node.String("class");
  window.title = node.String("title", "");
  window.processId = static_cast<std::uint32_t>(node.Int("process"));
  // visible defaults to true, and minimized and maximized to false; rect is optional.
  window.visible = node.Bool("visible", true);
  window.minimized = node.Bool("minimized", false);
  window.maximized = node.Bool("maximized", false);
  if (auto rect = node.Child("rect")) {
    rect->AllowOnly({"x", "y", "width", "height"});
    window.rect = {Int32(*rect, "x"), Int32(*rect, "y"), Int32(*rect, "width"), Int32(*rect, "height")};
  }
  return window;
}

// Handles begin here and step by 0x10, so the first window opened after a Reset gets 0x10010 and
// the next gets 0x10020.
constexpr std::uintptr_t kFirstHandle = 0x10010;

const SectionRegistration kDesktopSection{{"desktop",
                                    [](const Node& node) { Desktop::Get().Load(node); },
                                    [] { Desktop::Get().Reset(); }}};

}  // namespace

Desktop& Desktop::Get() {
  World::Get();  // the machine description fills the desktop
  static Desktop* const desktop = new Desktop();  // used by modules while they unload
  return *desktop;
}

std::uintptr_t Desktop::Open(Window window) {
  std::lock_guard lock(mutex_);
  window.handle = nextHandle_;
  nextHandle_ += 0x10;
  // A window without a thread id takes the next value of a counter that Reset does not rewind.
  if (!window.threadId) window.threadId = nextThreadId_++;
  // New windows go on top, which keeps windows_ topmost first.
  windows_.insert(windows_.begin(), window);
  return window.handle;
}

bool Desktop::Close(std::uintptr_t handle) {
  std::lock_guard lock(mutex_);
  const auto erased = std::erase_if(windows_, [&](const Window& w) { return w.handle == handle; });
  // Closing the foreground window leaves no foreground; the other windows keep their order.
  if (foreground_ == handle) foreground_ = 0;
  return erased > 0;
}

bool Desktop::Focus(std::uintptr_t handle) {
  {
    std::lock_guard lock(mutex_);
    const auto it = std::ranges::find(windows_, handle, &Window::handle);
    if (it == windows_.end()) return false;
    // Rotating moves the window to the top and keeps the order of all the others. The event is
    // sent only after the lock is released.
    std::rotate(windows_.begin(), it, it + 1);
    foreground_ = handle;
  }
  Notify({DesktopEvent::Kind::Foreground, handle});
  return true;
}

bool Desktop::Update(std::uintptr_t handle, const std::function<void(Window&)>& change) {
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find(windows_, handle, &Window::handle);
  if (it == windows_.end()) return false;
  change(*it);
  // The handle is restored, so change cannot alter a window's identity.
  it->handle = handle;
  return true;
}

std::optional<Window> Desktop::Find(std::uintptr_t handle) const {
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find(windows_, handle, &Window::handle);
  if (it == windows_.end()) return std::nullopt;
  return *it;
}

std::vector<Window> Desktop::Windows() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

std::uintptr_t Desktop::Foreground() const {
  std::lock_guard lock(mutex_);
  return foreground_;
}

void Desktop::AddProcess(Process process) {
  std::lock_guard lock(mutex_);
  // A process with the same id is replaced rather than listed twice.
  std::erase_if(processes_, [&](const Process& p) { return p.id == process.id; });
  processes_.push_back(std::move(process));
}

std::optional<Process> Desktop::FindProcess(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = std::ranges::find(processes_, id, &Process::id);
  if (it == processes_.end()) return std::nullopt;
  return *it;
}

std::string Desktop::UserStartMenu() const {
  std::lock_guard lock(mutex_);
  return userStartMenu_;
}

std::string Desktop::CommonStartMenu() const {
  std::lock_guard lock(mutex_);
  return commonStartMenu_;
}

void Desktop::SetStartMenus(std::string user, std::string common) {
  std::lock_guard lock(mutex_);
  userStartMenu_ = std::move(user);
  commonStartMenu_ = std::move(common);
}

std::int32_t Desktop::TaskbarHeight() const {
  std::lock_guard lock(mutex_);
  return taskbarHeight_;
}

void Desktop::BroadcastDisplayChange(std::uint32_t bitsPerPixel, std::uint32_t width, std::uint32_t height) {
  // The last field packs height into the high 16 bits and width into the low 16, so 1920 by 1080
  // gives 0x04380780.
  Notify({DesktopEvent::Kind::DisplayChange, 0, bitsPerPixel,
          static_cast<std::intptr_t>((height & 0xFFFF) << 16 | (width & 0xFFFF))});
}

void Desktop::BroadcastDeviceChange(std::uintptr_t event) { Notify({DesktopEvent::Kind::DeviceChange, 0, event, 0}); }

void Desktop::Listen(std::function<void(const DesktopEvent&)> listener) {
  std::lock_guard lock(listenersMutex_);
  listeners_.push_back(std::move(listener));
}

void Desktop::Notify(const DesktopEvent& event) {
  std::lock_guard lock(listenersMutex_);
  // Listeners run under listenersMutex_ in the order they were added.
  for (const auto& listener : listeners_) listener(event);
}

void Desktop::Load(const Node& section) {
  section.AllowOnly({"processes", "windows", "start_menu", "taskbar_height"});
  // Loading starts from an empty desktop, so nothing from an earlier machine remains.
  Reset();
  section.Each("processes", [&](const Node& p) { AddProcess(LoadProcess(p)); });
  // Listed topmost first; the topmost visible one is in the foreground.
  std::vector<Window> windows;
  section.Each("windows", [&](const Node& w) { windows.push_back(LoadWindow(w)); });
  // Opening in reverse puts the first listed window on top. For windows A then B, B is opened
  // first with 0x10010, then A with 0x10020 at the front.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) Open(*it);
  // The lock is taken only after the Open calls, since each of them takes mutex_ itself.
  std::lock_guard lock(mutex_);
  const auto visible = std::ranges::find_if(windows_, &Window::visible);
  // With no visible window, the foreground stays 0.
  if (visible != windows_.end()) foreground_ = visible->handle;
  if (auto menus = section.Child("start_menu")) {
    menus->AllowOnly({"user", "common"});
    userStartMenu_ = menus->String("user", "");
    commonStartMenu_ = menus->String("common", "");
  }
  taskbarHeight_ = Int32(section, "taskbar_height", 40);
}

void Desktop::Reset() {
  std::lock_guard lock(mutex_);
  windows_.clear();
  nextHandle_ = kFirstHandle;
  processes_.clear();
  foreground_ = 0;
  userStartMenu_.clear();
  commonStartMenu_.clear();
  // 40 is also the value Load uses when taskbar_height is absent.
  taskbarHeight_ = 40;
}

}  // namespace sim
