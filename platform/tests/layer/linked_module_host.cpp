// A program linked with a module, which comes with the program: only the
// exit detaches it, whether wmain returns or leaves through std::exit
// (argument "exit").
#include <windows.h>

#include <cstdlib>
#include <string>

extern "C" int __stdcall FixtureAdd(int a, int b);

int wmain(int argc, wchar_t** argv) {
  const int status = FixtureAdd(2, 3) == 5 ? 0 : 1;
  if (argc > 1 && std::wstring(argv[1]) == L"exit") std::exit(status);
  return status;
}
