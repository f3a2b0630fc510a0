/*
 * Checks COM's per-thread initialisation counting and apartment models, lookup of classes by name
 * and by identifier, and BSTR allocation.
 */
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Com, SecondEntryOfTheSameModelOnlyCountsAndAnotherModelIsRefused) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  // The test expects the refused model change to add no entry, so two CoUninitialize calls balance
  // the two successful initialisations.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  // Still in the apartment: one entry is left.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(Com, EachThreadHasItsOwnInitialisation) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  HRESULT other = E_INVALIDARG;
  // A new thread starts uninitialised, so it accepts the multithreaded model while this thread
  // stays apartment-threaded.
  std::thread([&] {
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(other)) CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK);
  CoUninitialize();
}

TEST(Com, ClassesThatAreNotRegisteredAreRefused) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"Suite.NoSuchClass", &clsid), CO_E_CLASSSTRING);
  ASSERT_EQ(CLSIDFromString(L"{3A1E7C52-9D40-4B8E-A6F1-2C5D8E9B0A15}", &clsid), S_OK);
  EXPECT_EQ(clsid.Data1, 0x3A1E7C52u);
  EXPECT_EQ(clsid.Data4[7], 0x15);
  // Set to a non-null value so the check below shows that the failing call writes null.
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  // Once COM is initialised, the same call gets past initialisation and fails because the class is
  // not registered.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

TEST(Com, StringsKnowTheirLength) {
  BSTR text = SysAllocString(L"\\\\.\\Display1");
  ASSERT_NE(text, nullptr);
  // Twelve characters: two backslashes, a dot, a backslash, then the eight of "Display1".
  EXPECT_EQ(SysStringLen(text), 12u);
  EXPECT_STREQ(text, L"\\\\.\\Display1");
  SysFreeString(text);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
}

}  // namespace
