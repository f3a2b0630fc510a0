// Shell links in the shell's binary link format: a 76-byte header, an
// optional target id list (skipped), and the link information whose local
// base path (Unicode when present, else ANSI) and common path suffix make the
// target's path. Saving writes the header and the link information only.
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "com_object.h"
#include "layer.h"
#include "shell_link.h"
#include "win32/layer_testing.h"

// Identifiers the layer answers to; CLSID_ShellLink is also written into each file's header and
// checked there by Parse.
extern "C" const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// Counts every Load call, failed ones included, since it is incremented before the file is read;
// ShellLinkLoads reports it.
std::atomic<std::size_t> g_loads{0};

// The header's length, which is also its first field; Parse rejects a file whose first 32 bits
// differ.
constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::uint32_t kHasLinkTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kIsUnicode = 0x80;
// Link-info flag for a volume id and local base path; without it Parse reports no path.
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
// Link-info header length once it holds the Unicode base and suffix offsets at 28 and 32.
constexpr std::uint32_t kLinkInfoHeaderWithUnicode = 0x24;
constexpr std::uint32_t kDriveFixed = 3;

using Bytes = std::vector<std::uint8_t>;

// Little-endian read; the caller keeps at + 3 inside b. The top byte is cast before shifting so
// bit 31 is not set through a signed int.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The GUID as the file lays it out: the first three fields little-endian, the last eight bytes as
// they stand; Parse reads it back in the same layout.
void PutClsid(Bytes& b, const CLSID& clsid) {
  PutU32(b, clsid.Data1);
  PutU16(b, clsid.Data2);
  PutU16(b, clsid.Data3);
  b.insert(b.end(), clsid.Data4, clsid.Data4 + 8);
}

// UTF-16LE units, as the file holds them.
void PutUtf16(Bytes& b, const std::wstring& text) {
  for (wchar_t c : text) {
    const auto cp = static_cast<std::uint32_t>(c);
    // wchar_t is wider than 16 bits here, so characters past U+FFFF become a surrogate pair:
    // U+1F600 minus 0x10000 is 0xF600, giving 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
      PutU16(b, static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      PutU16(b, static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      PutU16(b, static_cast<std::uint16_t>(cp));
    }
  }
  // Each string ends with one zero unit, which unicode.size() in Serialise counts.
  PutU16(b, 0);
}

// Reads NUL-terminated UTF-16LE from an offset and rejoins surrogate pairs; an unpaired unit is
// kept as it is. Without a terminator before the end of b it gives nullopt, so a bad offset fails
// instead of reading past the block.
std::optional<std::wstring> Utf16At(const Bytes& b, std::size_t at) {
  std::wstring text;
  for (; at + 1 < b.size(); at += 2) {
    const std::uint32_t unit = b[at] | b[at + 1] << 8;
    if (unit == 0) return text;
    if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < b.size()) {
      const std::uint32_t low = b[at + 2] | b[at + 3] << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    text += static_cast<wchar_t>(unit);
  }
  return std::nullopt;
}

// The 8-bit counterpart: bytes are kept as they are and widened later by Widen.
std::optional<std::string> AnsiAt(const Bytes& b, std::size_t at) {
  std::string text;
  for (; at < b.size(); ++at) {
    if (b[at] == 0) return text;
    text += static_cast<char>(b[at]);
  }
  return std::nullopt;
}

Bytes Serialise(const std::wstring& target) {
  Bytes b;
  PutU32(b, kHeaderSize);
  PutClsid(b, CLSID_ShellLink);
  PutU32(b, kHasLinkInfo | kIsUnicode);
  // 36 zero bytes: attributes, three 8-byte times, file size and icon index.
  b.resize(b.size() + 4 + 3 * 8 + 4 + 4, 0);  // attributes, three times, size, icon index
  PutU32(b, 1);                               // SW_SHOWNORMAL
  // The show command ends at offset 64; padding to 76 covers the hot key and reserved fields.
  b.resize(kHeaderSize, 0);                   // hot key and reserved

  const std::string ansi = winapi::Narrow(target);
  Bytes volume;
  // The volume block's own size: four 32-bit fields and the one-byte empty label make 17 bytes,
  // with the label at offset 16.
  PutU32(volume, 0x11);
  PutU32(volume, kDriveFixed);
  PutU32(volume, 0);     // serial number
  PutU32(volume, 0x10);  // label offset
  volume.push_back(0);   // empty label
  // Offsets count from the start of the link information; for target "C:\a" they are 36, 53, 58,
  // 59 and 69, and infoSize is 71.
  const std::uint32_t volumeAt = kLinkInfoHeaderWithUnicode;
  const std::uint32_t baseAt = volumeAt + static_cast<std::uint32_t>(volume.size());
  const std::uint32_t suffixAt = baseAt + static_cast<std::uint32_t>(ansi.size()) + 1;
  const std::uint32_t baseUnicodeAt = suffixAt + 1;
  Bytes unicode;
  PutUtf16(unicode, target);
  const std::uint32_t suffixUnicodeAt = baseUnicodeAt + static_cast<std::uint32_t>(unicode.size());
  const std::uint32_t infoSize = suffixUnicodeAt + 2;

  // Nine 32-bit fields make the 0x24-byte header, followed by the strings in the order their
  // offsets were computed.
  PutU32(b, infoSize);
  PutU32(b, kLinkInfoHeaderWithUnicode);
  PutU32(b, kVolumeIdAndLocalBasePath);
  PutU32(b, volumeAt);
  PutU32(b, baseAt);
  PutU32(b, 0);  // no network location
  PutU32(b, suffixAt);
  PutU32(b, baseUnicodeAt);
  PutU32(b, suffixUnicodeAt);
  b.insert(b.end(), volume.begin(), volume.end());
  b.insert(b.end(), ansi.begin(), ansi.end());
  b.push_back(0);
  b.push_back(0);  // empty suffix
  b.insert(b.end(), unicode.begin(), unicode.end());
  PutU16(b, 0);  // empty Unicode suffix
  // A zero size ends the list of extra data blocks.
  PutU32(b, 0);  // terminal block
  return b;
}

// The target's path; empty when the link has no local path; nullopt when the
// bytes are no shell link.
std::optional<std::wstring> Parse(const Bytes& b) {
  // Header length and class id must both match before anything else is read.
  if (b.size() < kHeaderSize || U32(b, 0) != kHeaderSize) return std::nullopt;
  CLSID clsid;
  clsid.Data1 = U32(b, 4);
  clsid.Data2 = static_cast<std::uint16_t>(b[8] | b[9] << 8);
  clsid.Data3 = static_cast<std::uint16_t>(b[10] | b[11] << 8);
  std::memcpy(clsid.Data4, &b[12], 8);
  if (!(clsid == CLSID_ShellLink)) return std::nullopt;
  const std::uint32_t flags = U32(b, 20);
  std::size_t at = kHeaderSize;
  // The id list's 16-bit size leaves out the size field itself, hence the added 2.
  if (flags & kHasLinkTargetIdList) {
    if (at + 2 > b.size()) return std::nullopt;
    at += 2 + (b[at] | b[at + 1] << 8);
  }
  if (!(flags & kHasLinkInfo)) return std::wstring();
  // 28 bytes reach past the ANSI suffix offset at 24; the Unicode offsets at 28 and 32 are read
  // only when both sizes are at least 0x24.
  if (at + 28 > b.size()) return std::nullopt;
  const std::uint32_t infoSize = U32(b, at);
  const std::uint32_t headerSize = U32(b, at + 4);
  if (infoSize < 28 || at + infoSize > b.size()) return std::nullopt;
  // The block is copied out so its offsets index it directly and the string readers stop at its
  // end.
  const Bytes info(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + infoSize));
  if (!(U32(info, 8) & kVolumeIdAndLocalBasePath)) return std::wstring();
  // A zero Unicode base offset falls back to the ANSI strings; a zero Unicode suffix offset counts
  // as an empty suffix.
  if (headerSize >= kLinkInfoHeaderWithUnicode && infoSize >= kLinkInfoHeaderWithUnicode && U32(info, 28)) {
    const auto base = Utf16At(info, U32(info, 28));
    const auto suffix = U32(info, 32) ? Utf16At(info, U32(info, 32)) : std::wstring();
    if (!base || !suffix) return std::nullopt;
    return *base + *suffix;
  }
  const auto base = AnsiAt(info, U32(info, 16));
  const auto suffix = AnsiAt(info, U32(info, 24));
  if (!base || !suffix) return std::nullopt;
  // Widen reads the ANSI bytes as UTF-8.
  return winapi::Widen(*base + *suffix);
}

// Reads in 4096-byte chunks and stops at end of file or at the first failed read.
std::optional<Bytes> ReadWholeFile(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  Bytes bytes;
  std::uint8_t chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.insert(bytes.end(), chunk, chunk + read);
  CloseHandle(file);
  return bytes;
}

bool WriteWholeFile(LPCWSTR path, const Bytes& bytes) {
  // CREATE_ALWAYS replaces any existing file; success needs the whole buffer written by one
  // WriteFile call.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size();
  CloseHandle(file);
  return whole;
}

// One object behind two interfaces, sharing target_, file_ and dirty_; QueryInterface answers
// IPersistFile itself and passes every other IID to Hand with IShellLinkW on offer.
class ShellLink final : public winapi::ComObject<IShellLinkW>, public IPersistFile {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object && iid == IID_IPersistFile) {
      *object = static_cast<IPersistFile*>(this);
      AddRef();
      return S_OK;
    }
    return Hand(iid, IID_IShellLinkW, object);
  }
  // Both bases declare AddRef and Release; these send calls made through either interface to the
  // one ComObject count.
  ULONG STDMETHODCALLTYPE AddRef() override { return ComObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return ComObject::Release(); }

  HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD) override {
    if (!file || size <= 0) return E_INVALIDARG;
    if (findData) *findData = WIN32_FIND_DATAW{};
    winapi::CopyCut<WCHAR>(target_, file, size);
    // S_FALSE tells the caller no target is set, as after loading a link without a local path.
    return target_.empty() ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) override {
    if (!file) return E_INVALIDARG;
    target_ = file;
    dirty_ = true;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  // The object changes only after a successful parse; a file that is no link gives E_FAIL and
  // keeps the previous target and file.
  HRESULT STDMETHODCALLTYPE Load(LPCWSTR fileName, DWORD) override {
    if (!fileName) return E_INVALIDARG;
    ++g_loads;
    const auto bytes = ReadWholeFile(fileName);
    if (!bytes) return HRESULT_FROM_WIN32(GetLastError());
    const auto target = Parse(*bytes);
    if (!target) return E_FAIL;
    target_ = *target;
    file_ = fileName;
    dirty_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(LPCWSTR fileName, BOOL remember) override {
    // A null name saves to the current file, the one last loaded or remembered; with none,
    // E_INVALIDARG.
    const std::wstring path = fileName ? fileName : file_;
    if (path.empty()) return E_INVALIDARG;
    if (!WriteWholeFile(path.c_str(), Serialise(target_))) return HRESULT_FROM_WIN32(GetLastError());
    // The written file becomes current, and the object clean, only when remember is set or the
    // current file itself was saved.
    if (remember || !fileName) {
      file_ = path;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPWSTR* fileName) override {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    return E_NOTIMPL;  // CoTaskMemAlloc is not offered
  }

 private:
  std::wstring target_;
  std::wstring file_;
  // Set by SetPath; cleared by Load and by a Save that makes its file current.
  bool dirty_ = false;
};

}  // namespace

namespace winapi {
// The cast to IShellLinkW picks one IUnknown, as both bases carry one.
IUnknown* NewShellLink() { return static_cast<IShellLinkW*>(new ShellLink()); }
std::size_t ShellLinkLoads() { return g_loads; }
}  // namespace winapi
