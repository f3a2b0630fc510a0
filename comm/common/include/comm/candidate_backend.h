// What the NVIDIA and Intel backends share: a candidate list of their record
// kind, the display in use (what a record tells a transfer to address) and
// the chosen flag. Their enumeration points the display in use at each
// display it probes, so counting keeps the list, the display and the flag of
// the last detection and puts them back afterwards.
#pragma once

#include <afxtempl.h>

#include "comm/candidate_list.h"
#include "comm/graphics_backend.h"

template <typename Record, typename Display>
class CCandidateBackend : public IGraphicsBackend {
 public:
  explicit CCandidateBackend(CList<Record>& candidates) : m_candidates(candidates) {}

  int CountCandidates() final {
    CList<Record> kept;
    for (POSITION at = m_candidates.GetHeadPosition(); at;) kept.AddTail(m_candidates.GetNext(at));
    const Display display = m_display;
    const bool chosen = m_bChosen;
    const int count = Enumerate() ? static_cast<int>(m_candidates.GetCount()) : -1;
    m_candidates.RemoveAll();
    for (POSITION at = kept.GetHeadPosition(); at;) m_candidates.AddTail(kept.GetNext(at));
    m_display = display;
    m_bChosen = chosen;
    return count;
  }

  // Enumerate, then choose while the enumeration took nothing.
  bool Detect() override {
    if (!Enumerate()) return false;
    if (!m_bChosen) m_bChosen = SelectAUXDisplay();
    return m_bChosen;
  }

  int CandidateCount() const final { return static_cast<int>(m_candidates.GetCount()); }
  CString CandidateInfo(int index) const final {
    const Record* record = CandidateAt(m_candidates, index);
    return record ? record->strInfo : CString();
  }
  void TakeCandidate(int index) final {
    if (const Record* record = CandidateAt(m_candidates, index)) m_display = DisplayOf(*record);
  }

 protected:
  virtual Display DisplayOf(const Record& record) const = 0;

  CList<Record>& m_candidates;
  Display m_display{};  // every transfer addresses it
  bool m_bChosen = false;
};
