// What every backend does with a list of its candidate records, whatever the
// record: each carries its information text in strInfo.
#pragma once

#include <afxtempl.h>

#include "comm/settings.h"

// The record at `index`, or null outside the list.
template <typename Record>
const Record* CandidateAt(const CList<Record>& list, int index) {
  POSITION at = list.FindIndex(index);
  return at ? &list.GetAt(at) : nullptr;
}

// The detected-device keys for the list, when it is not empty.
template <typename Record>
void WriteDetectedDeviceKeys(const CList<Record>& list) {
  if (list.IsEmpty()) return;
  WriteDetectedDeviceCount(static_cast<int>(list.GetCount()));
  int index = 0;
  for (POSITION at = list.GetHeadPosition(); at;) WriteDetectedDeviceInfo(index++, list.GetNext(at).strInfo);
}
