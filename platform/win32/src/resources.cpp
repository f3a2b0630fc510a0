// The suite's Linux modules are ELF images, which carry no Windows resource
// section: every string resource is missing, as Windows reports it for a
// module without resources.
#include <windows.h>

namespace {
int NoResource(void* buffer, int bufferMax, bool wide) {
  if (buffer && bufferMax > 0) {
    if (wide)
      static_cast<wchar_t*>(buffer)[0] = L'\0';
    else
      static_cast<char*>(buffer)[0] = '\0';
  }
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return 0;
}
}  // namespace

extern "C" int WINAPI LoadStringW(HINSTANCE, UINT, LPWSTR buffer, int bufferMax) {
  return NoResource(buffer, bufferMax, true);
}

extern "C" int WINAPI LoadStringA(HINSTANCE, UINT, LPSTR buffer, int bufferMax) {
  return NoResource(buffer, bufferMax, false);
}
