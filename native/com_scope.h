// Keeps a thread's COM initialisation for the length of a scope: leaves it
// again only when this scope's CoInitializeEx succeeded (S_OK or S_FALSE).
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

class ComScope {
 public:
  explicit ComScope(HRESULT initResult) : result_(initResult) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

// Logs a failed initialisation at Error level ("COM initialization failed,
// hr=" and the result in hexadecimal); the callers go on without COM.
void LogComFailure(const ComScope& com);

// A COM result as the logs write it: lower-case hexadecimal digits of its 32
// bits, without a prefix ("80010106").
std::string ComResultText(HRESULT result);
