// Functions of the Windows C runtime that the Linux C library lacks, with the
// Windows behaviour.
#pragma once

#include <cstddef>

extern "C" {
// The absolute, normalised form of `relative` by Windows' rules, into
// `absolute` (at most `maxLength` bytes with the NUL; allocated when null).
// Null with errno ERANGE when it does not fit.
char* _fullpath(char* absolute, const char* relative, std::size_t maxLength);
}
