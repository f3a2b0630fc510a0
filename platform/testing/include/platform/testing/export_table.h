// The names a module exports, read from its file rather than asked of the
// loader one by one, so that a test can check a module exports its names and
// only those.
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

// The exported names of the module file at `modulePath` (a Windows path),
// sorted: the name table of the PE export directory in the Windows build,
// the defined global symbols of the ELF dynamic symbol table in the Linux
// build. Empty when the file cannot be read or is no such module.
std::vector<std::string> ExportedNames(const std::wstring& modulePath);

// How the export table of the module file at `modulePath` departs from the
// names expected: those it lacks and those it has besides, each sorted.
struct ExportTableDifference {
  std::vector<std::string> missing;
  std::vector<std::string> unexpected;
};
ExportTableDifference CompareExportTable(const std::wstring& modulePath, std::vector<std::string> expected);

}  // namespace platform::testing
