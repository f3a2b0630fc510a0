// A thread's COM apartment: the first successful CoInitializeEx chooses the
// model, every further one of the same model only counts, and each needs its
// CoUninitialize; the last one leaves the apartment.
#include <windows.h>

namespace {

struct Apartment {
  int entries = 0;
  bool singleThreaded = false;
};

thread_local Apartment t_apartment;

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

extern "C" HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coInit) {
  if (reserved || (coInit & ~kKnownFlags)) return E_INVALIDARG;
  const bool singleThreaded = (coInit & COINIT_APARTMENTTHREADED) != 0;
  if (t_apartment.entries > 0 && t_apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
  t_apartment.singleThreaded = singleThreaded;
  return t_apartment.entries++ == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

extern "C" void WINAPI CoUninitialize() {
  if (t_apartment.entries > 0) --t_apartment.entries;
}

namespace winapi {
bool ComEntered() { return t_apartment.entries > 0; }
}  // namespace winapi
