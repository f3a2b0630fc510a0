/*
 * Wraps one value of the parsed JSON description with its dotted path and source name, and gives
 * typed, checked access to its members. Any getter that meets a wrong or missing value calls Fail,
 * which throws DescriptionError with the text "source: path: problem". Loaders can therefore read
 * without checking, and loading stops at the first problem. Paths grow as members and array items
 * are entered, for example displays.adapters[0].outputs, so each error points at the offending
 * member.
 */
#include "sim/description.h"

#include <algorithm>
#include <cctype>

namespace sim {

Node::Node(const nlohmann::json& value, std::string path, std::string source)
    : value_(value), path_(std::move(path)), source_(std::move(source)) {}

void Node::Fail(std::string_view problem) const {
  // The top-level node has an empty path and is shown as (top).
  throw DescriptionError(source_ + ": " + (path_.empty() ? std::string("(top)") : path_) + ": " +
                         std::string(problem));
}

bool Node::Has(std::string_view key) const { return value_.is_object() && value_.contains(key); }

void Node::AllowOnly(std::initializer_list<std::string_view> keys) const {
  if (!value_.is_object()) Fail("expected an object");
  // Fails on the first member not listed in keys, naming that member's own path.
  for (const auto& [key, unused] : value_.items()) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) Member(key).Fail("unknown member");
  }
}

Node Node::Member(std::string_view key) const {
  if (!value_.is_object()) Fail("expected an object");
  // A missing member becomes a node over a null value, so the typed getters can report it as
  // missing with its full path.
  static const nlohmann::json kNull;
  auto it = value_.find(key);
  const std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  return Node(it == value_.end() ? kNull : *it, path, source_);
}

std::string Node::String(std::string_view key) const {
  Node m = Member(key);
  if (!m.value_.is_string()) m.Fail(m.value_.is_null() ? "missing (a text is required)" : "expected a text");
  return m.value_.get<std::string>();
}

std::string Node::String(std::string_view key, std::string fallback) const {
  // The fallback applies only when the key is absent; a present value of the wrong type, or null,
  // still fails.
  return Has(key) ? String(key) : fallback;
}

std::int64_t Node::Int(std::string_view key) const {
  Node m = Member(key);
  if (!m.value_.is_number_integer()) m.Fail(m.value_.is_null() ? "missing (a whole number is required)" : "expected a whole number");
  return m.value_.get<std::int64_t>();
}

std::int64_t Node::Int(std::string_view key, std::int64_t fallback) const {
  return Has(key) ? Int(key) : fallback;
}

bool Node::Bool(std::string_view key, bool fallback) const {
  if (!Has(key)) return fallback;
  Node m = Member(key);
  if (!m.value_.is_boolean()) m.Fail("expected true or false");
  return m.value_.get<bool>();
}

std::vector<std::uint8_t> Node::Bytes(std::string_view key) const {
  Node m = Member(key);
  std::vector<std::uint8_t> out;
  // An array must hold whole numbers from 0 to 255, and an empty array gives no bytes.
  if (m.value_.is_array()) {
    for (const auto& b : m.value_) {
      if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
        m.Fail("expected numbers from 0 to 255");
      out.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
    }
    return out;
  }
  if (!m.value_.is_string()) m.Fail(m.value_.is_null() ? "missing (bytes are required)" : "expected a hex string or an array of bytes");
  std::string digits;
  // Hex text may use spaces, colons or dashes between digits, so "6E:51 02" yields three bytes. An
  // odd count of digits fails.
  for (char c : m.value_.get<std::string>()) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c != ' ' && c != ':' && c != '-') m.Fail("expected a hex string");
  }
  if (digits.size() % 2) m.Fail("expected a hex string with two digits a byte");
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<std::uint8_t> Node::Bytes(std::string_view key, std::vector<std::uint8_t> fallback) const {
  return Has(key) ? Bytes(key) : fallback;
}

std::vector<std::string> Node::FileNames(std::string_view key, std::vector<std::string> fallback) const {
  if (!Has(key)) return fallback;
  const nlohmann::json& names = value_.at(key);
  // These errors name this node with the key prefixed, not the member's own path.
  const auto refuse = [&] { Fail(std::string(key) + ": expected an array of file names"); };
  if (!names.is_array()) refuse();
  std::vector<std::string> out;
  for (const auto& name : names) {
    if (!name.is_string()) refuse();
    out.push_back(name.get<std::string>());
  }
  return out;
}

std::optional<Node> Node::Child(std::string_view key) const {
  if (!Has(key)) return std::nullopt;
  Node m = Member(key);
  // Absent gives nullopt, but a present member that is not an object fails.
  if (!m.value_.is_object()) m.Fail("expected an object");
  return m;
}

void Node::Each(std::string_view key, const std::function<void(const Node&)>& each) const {
  if (!Has(key)) return;
  Node m = Member(key);
  if (!m.value_.is_array()) m.Fail("expected an array");
  // Each item is passed with its index in the path, for example vcp[2]. An absent key runs
  // nothing, and a present non-array fails.
  for (std::size_t i = 0; i < m.value_.size(); ++i)
    each(Node(m.value_[i], m.path_ + "[" + std::to_string(i) + "]", source_));
}

}  // namespace sim
