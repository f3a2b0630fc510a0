/* A C caller of DisplayKit, linked to the module: it prints the monitor list
   and releases the text with the export DisplayKit gives for it. */
#include <stdio.h>

#include <displaykit/qlm_monitor.h>

int main(void) {
  if (!QlmMonitorInit()) {
    fputs("config.json beside DisplayKit cannot be read\n", stderr);
    return 1;
  }
  char* list = QlmMonitorGetMonitors();
  if (!list) return 2; /* not even an empty text could be had */
  printf("%s\n", list);
  QlmMonitorFreeString(list);
  return 0;
}
