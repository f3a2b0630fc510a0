// Placing and sizing a window as the callers name it: by the int value of its
// handle.
#pragma once

// Restores a minimised or maximised window first; true when it was placed.
bool SetWinPosAndSize(int x, int y, int width, int height, int window);
