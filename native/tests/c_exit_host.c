/* A host written in plain C, as a user of DisplayKit on Linux writes one: it
   loads the module itself, lists the monitors on another thread without end
   and leaves while that thread is at work, however it leaves:
     displaykit_c_exit_host <DisplayKit.dll> return <microseconds>   returns from main
     displaykit_c_exit_host <DisplayKit.dll> exit <microseconds>     calls exit
   It must end with status 0. */
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef bool (*InitFunction)(void);
typedef char* (*GetMonitorsFunction)(void);
typedef void (*FreeStringFunction)(char*);

/* In the sanitizer build: LeakSanitizer's check at the exit faults in its
   tracer on the dynamic thread-local storage of the listing thread, which
   runs in libraries this host opened itself, before and after any change of
   ours to the exit. */
__attribute__((visibility("default"))) const char* __asan_default_options(void) { return "detect_leaks=0"; }

static GetMonitorsFunction getMonitors;
static FreeStringFunction freeString;
static atomic_int rounds;

static void* ListMonitors(void* unused) {
  (void)unused;
  for (;;) {
    freeString(getMonitors());
    atomic_fetch_add(&rounds, 1);
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) return 3;
  InitFunction init = (InitFunction)dlsym(module, "QlmMonitorInit");
  getMonitors = (GetMonitorsFunction)dlsym(module, "QlmMonitorGetMonitors");
  freeString = (FreeStringFunction)dlsym(module, "QlmMonitorFreeString");
  if (!init || !getMonitors || !freeString || !init()) return 4;

  pthread_t lister;
  if (pthread_create(&lister, NULL, ListMonitors, NULL) != 0) return 5;
  /* The exit comes after a first list, at whatever point of a later one. */
  while (atomic_load(&rounds) == 0) sched_yield();
  const long microseconds = atol(argv[3]);
  const struct timespec pause = {microseconds / 1000000, (microseconds % 1000000) * 1000};
  nanosleep(&pause, NULL);
  if (strcmp(argv[2], "exit") == 0) exit(0);
  return 0;
}
