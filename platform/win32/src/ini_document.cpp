/*
 * Holds an ini file as lines that each keep their own ending, ANSI byte count and header flag,
 * plus the ascending indices of the header lines and the total byte size. A section is the span
 * from its header to the next header, and key lookups scan only that span. Set, RemoveKey and
 * RemoveSection edit only through Insert, Replace and Erase, which keep the indices, total size
 * and first changed line in step for ChangedTail.
 */
#include "ini_document.h"

#include "layer.h"

namespace winapi {

namespace {

constexpr std::wstring_view kBlanks = L" \t\r\n\v\f";

std::optional<std::wstring_view> SectionNameOf(std::wstring_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with(L'[')) return std::nullopt;
  const auto close = line.rfind(L']');
  // A header without a closing bracket names everything after '['; "[ab]" has its ']' at 3, so
  // substr(1, 2) gives "ab".
  return TrimBlanks(close == std::wstring_view::npos ? line.substr(1) : line.substr(1, close - 1));
}

// The key of an entry line ("key=value", or a bare "key"); none for blank
// lines, comments and section headers.
std::optional<std::wstring_view> KeyOf(std::wstring_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.starts_with(L';') || line.starts_with(L'[')) return std::nullopt;
  // With no '=' find gives npos, so the whole trimmed line is the key of a bare entry.
  return TrimBlanks(line.substr(0, line.find(L'=')));
}

std::wstring_view ValueOf(std::wstring_view line) {
  const auto equals = line.find(L'=');
  // A bare key has no '=' and reads as an empty value.
  return equals == std::wstring_view::npos ? std::wstring_view() : TrimBlanks(line.substr(equals + 1));
}

}  // namespace

IniDocument::Line::Line(std::wstring lineText, std::wstring lineEnding)
    : text(std::move(lineText)),
      ending(std::move(lineEnding)),
      header(SectionNameOf(text).has_value()),
      bytes(Narrow(text).size() + ending.size()) {}

std::wstring_view TrimBlanks(std::wstring_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  // For "  a b " first is 2 and last is 4, giving substr(2, 3) = "a b"; an all-blank text gives an
  // empty view.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

IniDocument IniDocument::Parse(std::wstring_view text) {
  IniDocument doc;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto newline = text.find(L'\n', start);
    std::wstring_view line = text.substr(start, newline == std::wstring_view::npos ? text.npos : newline - start);
    std::wstring ending = newline == std::wstring_view::npos ? L"" : L"\n";
    // A CR before the LF moves into the ending, so a CRLF line keeps CRLF when written back.
    if (line.ends_with(L'\r')) {
      line.remove_suffix(1);
      ending.insert(0, L"\r");
    }
    doc.lines_.emplace_back(std::wstring(line), std::move(ending));
    // Lines are appended in order, so headers_ stays ascending, which Insert and Erase rely on for
    // lower_bound.
    if (doc.lines_.back().header) doc.headers_.push_back(doc.lines_.size() - 1);
    doc.totalBytes_ += doc.lines_.back().bytes;
    start = newline == std::wstring_view::npos ? text.size() : newline + 1;
  }
  // A fresh parse counts as saved: firstChanged_ past the last line leaves ChangedTail empty.
  doc.MarkSaved();
  return doc;
}

IniDocument::Tail IniDocument::ChangedTail() const {
  // Counted from the end: edits are mostly near it.
  Tail tail{totalBytes_, {}};
  // With totalBytes_ 100 and changed lines of 10 and 12 bytes, unchangedBytes ends at 78.
  for (std::size_t i = firstChanged_; i < lines_.size(); ++i) {
    tail.unchangedBytes -= lines_[i].bytes;
    tail.text.append(lines_[i].text).append(lines_[i].ending);
  }
  return tail;
}

std::wstring IniDocument::Text() const {
  std::size_t size = 0;
  for (const auto& line : lines_) size += line.text.size() + line.ending.size();
  std::wstring out;
  out.reserve(size);
  for (const auto& line : lines_) out.append(line.text).append(line.ending);
  return out;
}

std::vector<std::wstring> IniDocument::SectionNames() const {
  std::vector<std::wstring> names;
  // The dereference holds because headers_ lists only lines whose text parsed as a header.
  for (const std::size_t header : headers_) names.emplace_back(*SectionNameOf(lines_[header].text));
  return names;
}

std::optional<IniDocument::Span> IniDocument::FindSection(std::wstring_view section) const {
  section = TrimBlanks(section);
  for (std::size_t h = 0; h < headers_.size(); ++h) {
    if (!SameIgnoringCase(*SectionNameOf(lines_[headers_[h]].text), section)) continue;
    // The span ends at the next header, or at the end of the document for the last section.
    return Span{headers_[h], h + 1 < headers_.size() ? headers_[h + 1] : lines_.size()};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(const Span& span, std::wstring_view key) const {
  key = TrimBlanks(key);
  for (std::size_t i = span.header + 1; i < span.end; ++i)
    if (const auto name = KeyOf(lines_[i].text); name && SameIgnoringCase(*name, key)) return i;
  return std::nullopt;
}

std::optional<std::vector<std::wstring>> IniDocument::KeyNames(std::wstring_view section) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  std::vector<std::wstring> names;
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (const auto name = KeyOf(lines_[i].text)) names.emplace_back(*name);
  return names;
}

std::optional<std::wstring> IniDocument::Value(std::wstring_view section, std::wstring_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto line = FindKey(*span, key);
  if (!line) return std::nullopt;
  return std::wstring(ValueOf(lines_[*line].text));
}

void IniDocument::Insert(std::size_t at, std::wstring text) {
  // The line before gets a whole ending if the file had none at its end, or
  // only the CR of one: a line would otherwise run on into the new one.
  if (at > 0 && !lines_[at - 1].ending.ends_with(L'\n')) Replace(at - 1, Line(std::move(lines_[at - 1].text), L"\r\n"));
  firstChanged_ = std::min(firstChanged_, at);
  const auto next = std::lower_bound(headers_.begin(), headers_.end(), at);
  // Every header at or after the insertion point moves down one line.
  for (auto h = next; h != headers_.end(); ++h) ++*h;
  Line line(std::move(text), L"\r\n");
  // Inserting at next keeps headers_ ascending, since the shifted indices after it are now greater
  // than at.
  if (line.header) headers_.insert(next, at);
  totalBytes_ += line.bytes;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniDocument::Replace(std::size_t at, Line line) {
  // Only entry lines and the last line's ending are replaced: no header comes or goes.
  firstChanged_ = std::min(firstChanged_, at);
  totalBytes_ = totalBytes_ - lines_[at].bytes + line.bytes;
  lines_[at] = std::move(line);
}

void IniDocument::Erase(std::size_t from, std::size_t to) {
  firstChanged_ = std::min(firstChanged_, from);
  for (std::size_t i = from; i < to; ++i) totalBytes_ -= lines_[i].bytes;
  const auto first = std::lower_bound(headers_.begin(), headers_.end(), from);
  // Headers inside [from, to) are dropped and those after shift up by to - from: from 3, to 5
  // moves header 7 to 5.
  const auto last = std::lower_bound(first, headers_.end(), to);
  for (auto h = last; h != headers_.end(); ++h) *h -= to - from;
  headers_.erase(first, last);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(from), lines_.begin() + static_cast<std::ptrdiff_t>(to));
}

bool IniDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  key = TrimBlanks(key);
  // Only leading blanks are cut, and min keeps an all-blank value from turning npos into a bad
  // offset: "  x " becomes "x ".
  value = value.substr(std::min(value.find_first_not_of(kBlanks), value.size()));
  const auto span = FindSection(section);
  if (!span) {
    // A missing section is appended with its entry at the end, each line ending in CRLF.
    Insert(lines_.size(), L"[" + std::wstring(TrimBlanks(section)) + L"]");
    Insert(lines_.size(), std::wstring(key) + L"=" + std::wstring(value));
    return true;
  }
  if (const auto line = FindKey(*span, key)) {
    // The key keeps its spelling; only the value changes.
    std::wstring text = std::wstring(*KeyOf(lines_[*line].text)) + L"=" + std::wstring(value);
    // An identical line is left alone, so nothing counts as changed and false is answered.
    if (lines_[*line].text == text) return false;
    // The old ending is moved over so the line keeps LF, CRLF or none.
    Replace(*line, Line(std::move(text), std::move(lines_[*line].ending)));
    return true;
  }
  // A new key follows the section's last entry, before any blank lines.
  std::size_t at = span->end;
  while (at > span->header + 1 && TrimBlanks(lines_[at - 1].text).empty()) --at;
  Insert(at, std::wstring(key) + L"=" + std::wstring(value));
  return true;
}

bool IniDocument::RemoveKey(std::wstring_view section, std::wstring_view key) {
  const auto span = FindSection(section);
  const auto line = span ? FindKey(*span, key) : std::nullopt;
  if (!line) return false;
  Erase(*line, *line + 1);
  return true;
}

bool IniDocument::RemoveSection(std::wstring_view section) {
  bool removed = false;
  // Lookups see only the first section of a name, but the loop removes every section of that name.
  while (const auto span = FindSection(section)) {
    Erase(span->header, span->end);
    removed = true;
  }
  return removed;
}

}  // namespace winapi
