/*
 * Sleeps DelayTime milliseconds, and after a send only while WaitDelayTimeAfterSendData is set.
 */
#include "transfer_pause.h"

#include <windows.h>

#include "comm/comm_option.h"

void PauseDelayTime() {
  if (g_CommOption.DelayTime > 0) Sleep(static_cast<DWORD>(g_CommOption.DelayTime));
}

void PauseAfterSending() {
  if (g_CommOption.WaitDelayTimeAfterSendData) PauseDelayTime();
}
