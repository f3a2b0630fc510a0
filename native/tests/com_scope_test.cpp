/*
 * Tests that ComScope undoes a successful CoInitializeEx, whether it returned S_OK or S_FALSE,
 * when its scope ends. It must leave alone a call refused with RPC_E_CHANGED_MODE, so the thread's
 * own initialisation survives.
 */
#include "com_scope.h"

#include <gtest/gtest.h>

namespace {

TEST(ComScope, LeavesCom) {
  { ComScope com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); EXPECT_EQ(com.Result(), S_OK); }
  // Left again: another model may be chosen now.
  HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  EXPECT_EQ(again, S_OK);
  if (SUCCEEDED(again)) CoUninitialize();
}

TEST(ComScope, LeavesAnApartmentItDidNotEnterAlone) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  { ComScope com(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); EXPECT_EQ(com.Result(), RPC_E_CHANGED_MODE); }
  { ComScope com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); EXPECT_EQ(com.Result(), S_FALSE); }
  // The thread's own initialisation is still there, once.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  // One call ends the thread's initialisation, so the S_FALSE scope must have undone its own
  // count.
  CoUninitialize();
  HRESULT free = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  EXPECT_EQ(free, S_OK);
  if (SUCCEEDED(free)) CoUninitialize();
}

}  // namespace
