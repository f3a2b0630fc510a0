/*
 * Reads a module file whole, lists the names its export table holds and compares them with an
 * expected list. ExportedNamesIn does the format-specific parsing. Both lists are sorted here so
 * std::set_difference can split them into names expected but absent, and names exported but not
 * expected.
 */
#include "platform/testing/export_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "image_bytes.h"
#include "platform/host_path.h"

namespace platform::testing {

namespace {

// A file that cannot be opened gives an empty vector, which every parser turns into an empty name
// list.
std::vector<char> ReadModuleFile(const std::wstring& modulePath) {
  std::ifstream in(HostPath(modulePath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::string> ExportedNames(const std::wstring& modulePath) {
  std::vector<std::string> names = ExportedNamesIn(ImageBytes(ReadModuleFile(modulePath)));
  std::sort(names.begin(), names.end());
  return names;
}

ExportTableDifference CompareExportTable(const std::wstring& modulePath, std::vector<std::string> expected) {
  const std::vector<std::string> exported = ExportedNames(modulePath);
  std::sort(expected.begin(), expected.end());
  ExportTableDifference difference;
  // Duplicates count: a name expected twice but exported once shows up once in missing.
  std::set_difference(expected.begin(), expected.end(), exported.begin(), exported.end(),
                      std::back_inserter(difference.missing));
  std::set_difference(exported.begin(), exported.end(), expected.begin(), expected.end(),
                      std::back_inserter(difference.unexpected));
  return difference;
}

}  // namespace platform::testing
