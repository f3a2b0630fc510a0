// The C runtime's directory search (<io.h> on Windows), for the Linux build.
#pragma once

#include <cstdint>

#include "win32/types.h"

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

typedef unsigned long _fsize_t;

struct _finddata_t {
  unsigned attrib;
  std::int64_t time_create;
  std::int64_t time_access;
  std::int64_t time_write;
  _fsize_t size;
  char name[MAX_PATH];
};

extern "C" {
// -1 with errno ENOENT when nothing matches the pattern.
std::intptr_t _findfirst(const char* pattern, _finddata_t* data);
int _findnext(std::intptr_t handle, _finddata_t* data);
int _findclose(std::intptr_t handle);
}
