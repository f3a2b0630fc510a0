// The content of a private-profile (ini) file, kept line by line so that a
// write changes only the lines it must, as Windows does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winapi {

class IniDocument {
 public:
  // Lines end with CRLF or LF; a line's own ending is kept.
  static IniDocument Parse(std::wstring_view text);
  std::wstring Text() const;

  // Names are compared without regard to case and without the blanks
  // around them. The first section of a name and its first key count.
  std::vector<std::wstring> SectionNames() const;
  std::optional<std::vector<std::wstring>> KeyNames(std::wstring_view section) const;
  std::optional<std::wstring> Value(std::wstring_view section, std::wstring_view key) const;

  // Each answers whether the document changed.
  bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  bool RemoveKey(std::wstring_view section, std::wstring_view key);
  bool RemoveSection(std::wstring_view section);

 private:
  struct Line {
    std::wstring text;
    std::wstring ending;
  };
  struct Span {
    std::size_t header;  // the "[name]" line
    std::size_t end;     // one past the section's last line
  };
  std::optional<Span> FindSection(std::wstring_view section) const;
  std::optional<std::size_t> FindKey(const Span& span, std::wstring_view key) const;
  void Insert(std::size_t at, std::wstring text);

  std::vector<Line> lines_;
};

// Blanks (space, tab, CR, LF, ...) at both ends removed.
std::wstring_view TrimBlanks(std::wstring_view text);

}  // namespace winapi
