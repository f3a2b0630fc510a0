// A program linked with a module, which comes with the program: only the
// exit detaches it.
#include <windows.h>

extern "C" int __stdcall FixtureAdd(int a, int b);

int wmain(int, wchar_t**) { return FixtureAdd(2, 3) == 5 ? 0 : 1; }
