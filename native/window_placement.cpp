/*
 * Moves and sizes a window given by the int value of its handle. A minimised or maximised window
 * is restored first, so the new rectangle takes effect.
 */
#include "window_placement.h"

#include <windows.h>

bool SetWinPosAndSize(int x, int y, int width, int height, int window) {
  const HWND handle = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));  // widened with its sign
  if (IsIconic(handle) || IsZoomed(handle)) ShowWindow(handle, SW_RESTORE);
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW) != 0;
}
