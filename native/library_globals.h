// DisplayKit's globals that outlive the process's exit. A request may still
// run on another thread while the process exits (on Linux those threads run
// on while the exit destroys the modules' globals), so whatever a request or
// the hook thread uses is never destroyed by the exit. Freeing the library
// destroys them, the last made first (DestroyLibraryGlobals, from DllMain),
// so that a library loaded and freed again leaves nothing behind.
#pragma once

#include <utility>

namespace library_globals_detail {
void Keep(void* object, void (*destroy)(void*));
}  // namespace library_globals_detail

// Makes a global of the library from `arguments`; bind a reference to it.
template <typename T, typename... Arguments>
T& NewLibraryGlobal(Arguments&&... arguments) {
  T* object = new T(std::forward<Arguments>(arguments)...);
  library_globals_detail::Keep(object, [](void* kept) { delete static_cast<T*>(kept); });
  return *object;
}

// Destroys every global made so far, the last made first.
void DestroyLibraryGlobals();
