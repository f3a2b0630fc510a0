/*
 * Keeps a singly linked stack of made globals, each with its type-erased deleter, so
 * DestroyLibraryGlobals can unwind them newest first.
 */
#include "library_globals.h"

namespace {

struct KeptGlobal {
  void* object;
  void (*destroy)(void*);
  KeptGlobal* before;
};

// Constant-initialised: there before the first global is made.
constinit KeptGlobal* g_lastMade = nullptr;

}  // namespace

void library_globals_detail::Keep(void* object, void (*destroy)(void*)) {
  g_lastMade = new KeptGlobal{object, destroy, g_lastMade};
}

void DestroyLibraryGlobals() {
  while (KeptGlobal* kept = g_lastMade) {
    g_lastMade = kept->before;
    kept->destroy(kept->object);
    delete kept;
  }
}
