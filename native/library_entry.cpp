// DllMain: DisplayKit learns its module handle, and keeps or destroys its
// globals as the library is freed or the process exits.
#include <windows.h>

#include "hook_thread.h"
#include "library_globals.h"
#include "logging.h"
#include "module_directory.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisplayKitModule = module;
    // The log's storage belongs to easylogging++, whose own hold on it goes
    // with the exit: a second one keeps it for a request that still logs.
    NewLibraryGlobal<el::base::type::StoragePointer>(el::Helpers::storage());
  } else if (reason == DLL_PROCESS_DETACH) {
    // Set: the process exits. Its other threads are gone on Windows, ended
    // wherever they were, perhaps holding a lock or the heap's, so under the
    // loader lock this takes no lock and allocates nothing; elsewhere they
    // may still be inside a request, which finds what it uses. The hook
    // thread only starts no further event. A free waits for no hook thread
    // either: none is left running, since each holds DisplayKit.
    if (reserved) {
      EndHookEventsForExit();
    } else {
      ForgetHookThreadsForFree();
      DestroyLibraryGlobals();
    }
  }
  return TRUE;
}
