/*
 * Builds clip doubles from plain descriptions and keeps each beside its name, so that a filter's
 * result can be compared as one string. The constructor fills two vectors in step, and the shared
 * index is what ties a name to its clip. List copies the clip pointers out for a pass, and Names
 * turns the surviving pointers back into names.
 */
#include "FinderTestClips.h"

#include <stdexcept>

#include "YolClipMedicalInfo.h"

FinderClipSet::FinderClipSet(const std::vector<FinderTestClip>& clips) {
  for (const FinderTestClip& clip : clips) {
    auto made = MakeClipDouble(clip.spec);
    // The medical interface is asked for only when a text is set. An empty string counts as set
    // and is written.
    if (clip.patientName || clip.patientId || clip.department) {
      const auto medical = platform::QueryAs<IYolClipMedicalInfo>(made.Get());
      if (!medical) throw std::runtime_error("finder test clip without medical information");
      const auto kept = [](HRESULT result) {
        if (FAILED(result)) throw std::runtime_error("finder test clip refused its medical information");
      };
      if (clip.patientName) kept(medical->SetPatientName(clip.patientName->c_str()));
      if (clip.patientId) kept(medical->SetPatientID(clip.patientId->c_str()));
      if (clip.department) kept(medical->SetDepartment(clip.department->c_str()));
    }
    names_.push_back(clip.name);
    clips_.push_back(std::move(made));
  }
}

FinderClipList FinderClipSet::List() const { return FinderClipList(clips_.begin(), clips_.end()); }

std::wstring FinderClipSet::Names(const FinderClipList& list) const {
  std::wstring names;
  for (const auto& clip : list) {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
      // Clips are matched by identity, so two with equal records keep their own names, and a clip
      // foreign to the set adds nothing.
      if (clips_[i].Get() != clip.Get()) continue;
      if (!names.empty()) names += L",";
      names += names_[i];
    }
  }
  return names;
}

FinderTestClip TitledClip(std::wstring name, std::wstring title) {
  FinderTestClip clip{std::move(name)};
  clip.spec.record.title = std::move(title);
  return clip;
}

FinderTestClip RecordedClip(std::wstring name, SYSTEMTIME recorded) {
  FinderTestClip clip{std::move(name)};
  clip.spec.record.recordDate = recorded;
  return clip;
}
