// The process environment, the one the C runtime's getenv reads. Names are
// compared without regard to case, as on Windows; a variable keeps the
// spelling it was first set with.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "layer.h"

// The process's environment array. SetName walks it to find a name that matches without regard to
// case.
extern char** environ;

namespace {

using winapi::Fail;

// Held around each lookup and change, so environ is not walked and getenv's result is not read
// while another call here sets or removes a variable.
std::mutex g_environmentMutex;

// The name as the environment spells it, if a variable of that name is set.
std::optional<std::string> SetName(const std::string& name) {
  if (std::getenv(name.c_str())) return name;
  const std::wstring wanted = winapi::Widen(name);
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    const std::string candidate(*entry, static_cast<std::size_t>(equals - *entry));
    if (winapi::SameIgnoringCase(winapi::Widen(candidate), wanted)) return candidate;
  }
  return std::nullopt;
}

// An empty name, or one containing '=', is never looked up or stored.
bool IsValidName(std::string_view name) { return !name.empty() && name.find('=') == std::string_view::npos; }

std::optional<std::string> Lookup(const std::string& name) {
  std::lock_guard lock(g_environmentMutex);
  const auto spelled = IsValidName(name) ? SetName(name) : std::nullopt;
  if (!spelled) return std::nullopt;
  // The value is copied while the lock is still held.
  return std::string(std::getenv(spelled->c_str()));
}

BOOL Store(const std::string& name, const char* value) {
  if (!IsValidName(name)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard lock(g_environmentMutex);
  // A new variable takes the spelling it is given, and an existing one keeps its own. For example,
  // setting "Path" while PATH is set changes PATH.
  const std::string spelled = SetName(name).value_or(name);
  // A null value removes the variable. Removing a variable that is not set still succeeds.
  if (!value) {
    unsetenv(spelled.c_str());
    return TRUE;
  }
  if (setenv(spelled.c_str(), value, 1) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  return TRUE;
}

}  // namespace

extern "C" DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  const auto value = name ? Lookup(winapi::Narrow(name)) : std::nullopt;
  // An invalid name also answers ERROR_ENVVAR_NOT_FOUND.
  if (!value) return Fail(ERROR_ENVVAR_NOT_FOUND, DWORD{0});
  return winapi::CopyOrSizeNeeded<wchar_t>(winapi::Widen(*value), buffer, size);
}

extern "C" DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const auto value = name ? Lookup(name) : std::nullopt;
  if (!value) return Fail(ERROR_ENVVAR_NOT_FOUND, DWORD{0});
  return winapi::CopyOrSizeNeeded<char>(*value, buffer, size);
}

extern "C" BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // narrowValue lives until Store returns. A null value stays null, so it removes the variable
  // instead of setting it empty.
  const std::string narrowValue = value ? winapi::Narrow(value) : std::string();
  return Store(winapi::Narrow(name), value ? narrowValue.c_str() : nullptr);
}

extern "C" BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  return Store(name, value);
}
