// Reading a machine description: each member is checked for its type, and a
// problem is reported with the file and the member's path, e.g.
//   "machine.json: adapters[1].monitors[0].edid: expected a hex string".
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/export.h"

namespace sim {

class SIMPC_API DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SIMPC_API Node {
 public:
  Node(const nlohmann::json& value, std::string path, std::string source);

  const std::string& Path() const { return path_; }
  const nlohmann::json& Json() const { return value_; }
  [[noreturn]] void Fail(std::string_view problem) const;

  bool Has(std::string_view key) const;
  // Refuses members other than these, so a misspelt key is not silently ignored.
  void AllowOnly(std::initializer_list<std::string_view> keys) const;

  std::string String(std::string_view key) const;
  std::string String(std::string_view key, std::string fallback) const;
  std::int64_t Int(std::string_view key) const;
  std::int64_t Int(std::string_view key, std::int64_t fallback) const;
  bool Bool(std::string_view key, bool fallback) const;
  // Bytes as a hex string ("00 FF 4c") or an array of numbers 0..255.
  std::vector<std::uint8_t> Bytes(std::string_view key) const;
  std::vector<std::uint8_t> Bytes(std::string_view key, std::vector<std::uint8_t> fallback) const;
  // An array of texts, each a file name.
  std::vector<std::string> FileNames(std::string_view key, std::vector<std::string> fallback) const;

  std::optional<Node> Child(std::string_view key) const;
  // Calls `each` for every element of the array member `key` (absent: none).
  void Each(std::string_view key, const std::function<void(const Node&)>& each) const;

 private:
  Node Member(std::string_view key) const;
  const nlohmann::json& value_;
  std::string path_;
  std::string source_;
};

}  // namespace sim
