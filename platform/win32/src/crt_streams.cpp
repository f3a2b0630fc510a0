// The Windows C runtime has no stream orientation: wide output to the
// standard streams is converted to multibyte text and lands in the same FILE
// as the narrow output, in order. glibc would refuse wide writes to a stream
// that already took narrow ones, so the wide standard C++ streams are bound
// to narrowing buffers over stdout and stderr.
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "layer.h"

namespace {

class NarrowingBuffer : public std::wstreambuf {
 public:
  explicit NarrowingBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const wchar_t c = traits_type::to_char_type(ch);
    return Write(&c, 1) ? ch : traits_type::eof();
  }
  std::streamsize xsputn(const wchar_t* text, std::streamsize count) override { return Write(text, count) ? count : 0; }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  bool Write(const wchar_t* text, std::streamsize count) {
    const std::string bytes = winapi::Narrow(std::wstring_view(text, static_cast<std::size_t>(count)));
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  std::FILE* file_;
};

// The buffers outlive every static object: the runtime flushes the standard
// streams after the last destructor has run.
const bool g_bound = [] {
  std::wcout.rdbuf(new NarrowingBuffer(stdout));
  std::wcerr.rdbuf(new NarrowingBuffer(stderr));
  std::wclog.rdbuf(std::wcerr.rdbuf());
  return true;
}();

}  // namespace
