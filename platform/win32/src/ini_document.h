// The content of a private-profile (ini) file, kept line by line so that a
// write changes only the lines it must, as Windows does.
#pragma once

#include <algorithm>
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

  // What changed since the parse or the last MarkSaved: the text from the
  // first changed line on, and the size in the ANSI code page of the lines
  // before it, which stay as they are. Lets a write of a large file rewrite
  // only its end, where the edit is.
  struct Tail {
    std::size_t unchangedBytes;
    std::wstring text;
  };
  Tail ChangedTail() const;
  void MarkSaved() { firstChanged_ = lines_.size(); }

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
    Line(std::wstring text, std::wstring ending);
    std::wstring text;
    std::wstring ending;
    bool header;        // a "[name]" line
    std::size_t bytes;  // text and ending in the ANSI code page
  };
  struct Span {
    std::size_t header;  // the "[name]" line
    std::size_t end;     // one past the section's last line
  };
  std::optional<Span> FindSection(std::wstring_view section) const;
  std::optional<std::size_t> FindKey(const Span& span, std::wstring_view key) const;
  // Every edit goes through these, which keep the index, the size and the
  // first changed line true.
  void Insert(std::size_t at, std::wstring text);
  void Replace(std::size_t at, Line line);
  void Erase(std::size_t from, std::size_t to);

  std::vector<Line> lines_;
  std::vector<std::size_t> headers_;  // the header lines, in order: lookups go from section to section
  std::size_t totalBytes_ = 0;
  std::size_t firstChanged_ = 0;
};

// Blanks (space, tab, CR, LF, ...) at both ends removed.
std::wstring_view TrimBlanks(std::wstring_view text);

}  // namespace winapi
