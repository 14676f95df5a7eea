#pragma once
// Objects the clip-record tests share: new records through their
// factories, a log writer that counts what reaches it, and reference
// counts read from outside.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "YolClipInfo.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipDicomInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "support/References.h"

using platform::ComPtr;
using platform::QueryAs;

// A new object from factory, which must succeed.
template <typename I>
ComPtr<I> Make(HRESULT (*factory)(I**)) {
  I* made = nullptr;
  EXPECT_EQ(factory(&made), S_OK);
  return ComPtr<I>::Adopt(made);
}

inline ComPtr<IYolClipInfo> NewClip() { return Make(CreateClipInfoEntry); }
inline ComPtr<IYolClipAdditionalInfo> NewAdditionalInfo() { return Make(CreateClipAdditionalInfo); }
inline ComPtr<IYolClipMedicalInfo> NewMedicalInfo() { return Make(CreateClipMedicalInfo); }
inline ComPtr<IYolClipDicomInfo> NewDicomInfo() { return Make(CreateClipDicomInfo); }

// The references held on object, its caller's included.
// A log writer that only counts the lines it is given.
class CountingLogWriter final : public platform::ComObject<IJovLogWriter> {
 public:
  static ComPtr<IJovLogWriter> Create() { return ComPtr<IJovLogWriter>(new CountingLogWriter()); }
  static int Lines(IJovLogWriter* writer) { return static_cast<CountingLogWriter*>(writer)->lines_; }

  LONG InfoLog(const wchar_t*, ...) noexcept override { return Count(); }
  LONG DebugLog(const wchar_t*, ...) noexcept override { return Count(); }
  LONG WarnLog(const wchar_t*, ...) noexcept override { return Count(); }
  LONG ErrorLog(const wchar_t*, ...) noexcept override { return Count(); }

 private:
  LONG Count() {
    ++lines_;
    return 0;
  }
  std::atomic<int> lines_{0};
};

// Every entry of the six in/out lists of object, one text per entry with
// its preset, numbers and texts.
inline std::vector<std::wstring> InOutEntries(IUnknown* object) {
  const auto presets = QueryAs<IYolClipUserMovieInOutPresetInfo>(object);
  std::vector<std::wstring> entries;
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    const LONG count = presets->GetPresetInOutCount(preset);
    for (ULONG index = 0; index < static_cast<ULONG>(count); ++index) {
      LONG track = 0, in = 0, out = 0;
      LONGLONG in27 = 0, out27 = 0;
      std::wstring texts[3];
      ULONG lengths[3] = {0, 0, 0};
      // Asked for the lengths first, then read into buffers that fit.
      EXPECT_EQ(presets->GetPresetInOut(preset, index, &track, &in, &out, &in27, &out27, texts[0].data(), &lengths[0],
                                        texts[1].data(), &lengths[1], texts[2].data(), &lengths[2]),
                S_OK);
      for (int i = 0; i < 3; ++i) texts[i].resize(lengths[i]);
      EXPECT_EQ(presets->GetPresetInOut(preset, index, &track, &in, &out, &in27, &out27, texts[0].data(), &lengths[0],
                                        texts[1].data(), &lengths[1], texts[2].data(), &lengths[2]),
                S_OK);
      for (int i = 0; i < 3; ++i) texts[i].resize(lengths[i]);
      entries.push_back(std::to_wstring(preset) + L": " + std::to_wstring(track) + L" " + std::to_wstring(in) + L" " +
                        std::to_wstring(out) + L" " + std::to_wstring(in27) + L" " + std::to_wstring(out27) + L" [" +
                        texts[0] + L"] [" + texts[1] + L"] [" + texts[2] + L"]");
    }
  }
  return entries;
}
