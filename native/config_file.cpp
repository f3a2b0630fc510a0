#include "config_file.h"

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/host_path.h"

void CreateConfigFileIfMissing(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, "{}", 2, &written, nullptr);
  CloseHandle(file);
}

ConfigFileContent ReadConfigFile(const std::string& ansiPath) {
  const std::filesystem::path hostPath = platform::HostPath(ansiPath);
  // A folder is no file to read, as Windows' runtime says on opening it.
  std::error_code ignored;
  if (std::filesystem::is_directory(hostPath, ignored)) return {};
  std::ifstream in(hostPath, std::ios::binary);
  if (!in.is_open()) return {};
  nlohmann::json document = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (document.is_discarded() || !document.is_object()) return {true, std::nullopt};
  return {true, std::move(document)};
}

bool WriteConfigFile(const std::string& ansiPath, const nlohmann::json& document) {
  const std::string text = CompactJson(document);
  std::ofstream out(platform::HostPath(ansiPath), std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out << text;
  return true;
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
