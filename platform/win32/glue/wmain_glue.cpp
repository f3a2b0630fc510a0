// Linked into every Linux program: the entry is wmain, with the arguments in
// wide text, as a Unicode console program has it on Windows.
#include <string>
#include <vector>

#include "../src/layer.h"

int wmain(int argc, wchar_t* argv[]);

int main(int argc, char* argv[]) {
  std::vector<std::wstring> wide;
  wide.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) wide.push_back(winapi::Widen(argv[i]));
  std::vector<wchar_t*> pointers;
  for (auto& arg : wide) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return wmain(argc, pointers.data());
}
