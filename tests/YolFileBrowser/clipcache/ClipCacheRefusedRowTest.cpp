// A clip cache whose file refuses one row of a clip's details: the call
// that wrote it fails and the file holds what it held before.

#include <functional>

#include "ClipCacheClips.h"
#include "ClipCacheControlFixture.h"

namespace {

using platform::ComPtr;

ComPtr<IYolClipInfo> Clip(LONG n) { return MakeFullClip(n, L"/p/" + std::to_wstring(n), n); }

ComPtr<IYolClipInfo> Setting(ComPtr<IYolClipInfo> clip, const std::function<void(IYolClosedClipInfoSetter*)>& set) {
  set(As<IYolClosedClipInfoSetter>(clip.Get()).Get());
  return clip;
}

struct RefusedRowCase {
  const char* name;
  // Planted before the run as a trigger named refusing.
  const char* trigger;
  // Runs on the cache whose preset holds clip 1; its result must fail.
  std::function<HRESULT(IYolClipCacheControl*, IYolCatalogInfo* preset)> run;
};

void PrintTo(const RefusedRowCase& c, std::ostream* out) { *out << c.name; }

HRESULT SaveWithNewClip(IYolClipCacheControl* cache, IYolCatalogInfo* preset) {
  return cache->SaveCatalogClipInfoList(preset, {Clip(1), Clip(2)});
}

HRESULT SaveStoredClip(ComPtr<IYolClipInfo> clip, IYolClipCacheControl* cache, IYolCatalogInfo* preset) {
  return cache->SaveCatalogClipInfoList(preset, {std::move(clip)});
}

#define REFUSE(table, when) \
  "CREATE TRIGGER refusing BEFORE INSERT ON " table " " when " BEGIN SELECT RAISE(ABORT, 'refused'); END;"

const RefusedRowCase kRefusedRowCases[] = {
    // A new clip's details, each kind refused in turn; where a clip has
    // several rows of a kind, a later one, so that earlier ones were written.
    {"NewCopyPath", REFUSE("t_clipcopy", "WHEN NEW.CopyPath LIKE '%two%'"), SaveWithNewClip},
    {"NewMovieFile", REFUSE("t_channel_movie", "WHEN NEW.Channel = 1"), SaveWithNewClip},
    {"RecordChapter", REFUSE("t_chapter", "WHEN NEW.Type = 0"), SaveWithNewClip},
    {"SceneChapter", REFUSE("t_chapter", "WHEN NEW.Type = 2"), SaveWithNewClip},
    {"InOutRange", REFUSE("t_inout", "WHEN NEW.PresetNo = 5"), SaveWithNewClip},
    {"MedicalRow", REFUSE("t_medical3", ""), SaveWithNewClip},
    {"DicomRow", REFUSE("t_dicom", ""), SaveWithNewClip},
    {"DicomStep", REFUSE("t_dicom_scheduled_procedure_step_sequence", "WHEN NEW.SequenceIndex = 1"), SaveWithNewClip},
    {"Tag", REFUSE("t_tagtext", ""), SaveWithNewClip},
    // A stored clip refreshed with what it gained.
    {"GainedCopyPath", REFUSE("t_clipcopy", ""),
     [](auto* cache, auto* preset) {
       return SaveStoredClip(Setting(Clip(1), [](auto* set) { EXPECT_EQ(set->AddCopyPath(L"/copy/gained"), S_OK); }),
                             cache, preset);
     }},
    {"GainedMovieFile", REFUSE("t_channel_movie", ""),
     [](auto* cache, auto* preset) {
       return SaveStoredClip(
           Setting(Clip(1), [](auto* set) { EXPECT_EQ(set->AddChannelMovie(1, L"/m/gained", 5), S_OK); }), cache,
           preset);
     }},
    {"ChangedDuration", "CREATE TRIGGER refusing BEFORE UPDATE ON t_clip BEGIN SELECT RAISE(ABORT, 'refused'); END;",
     [](auto* cache, auto* preset) {
       return SaveStoredClip(Setting(Clip(1), [](auto* set) { set->SetDuration(9999); }), cache, preset);
     }},
    // A call that keeps its other work on failure registers a clip it does
    // not find; that clip must not stay with some of its details.
    {"ClipRegisteredByAPosterFrame", REFUSE("t_tagtext", ""),
     [](auto* cache, auto*) { return cache->UpdatePosterFrame(Clip(2).Get()); }},
};

#undef REFUSE

class ClipCacheRefusedRowTest : public ClipCacheControlFixture, public testing::WithParamInterface<RefusedRowCase> {
 protected:
  // Every row that the cases could change, as text.
  std::string Stored() const {
    return RowCounts() + "\n" +
           Query(
               "SELECT group_concat(ClipId || ':' || Duration, ',') FROM t_clip;"
               "SELECT group_concat(CopyPath, ',') FROM t_clipcopy;"
               "SELECT group_concat(MoviePath, ',') FROM t_channel_movie;");
  }
};

TEST_P(ClipCacheRefusedRowTest, FailsTheCallAndLeavesTheFileAsItWas) {
  const RefusedRowCase& c = GetParam();
  const auto preset = MakePreset(L"Preset");
  ASSERT_EQ(SaveAs(preset.Get(), {Clip(1)}), S_OK);
  const std::string before = Stored();
  Script(c.trigger);
  EXPECT_EQ(c.run(cache_.Get(), preset.Get()), E_FAIL);
  Script("DROP TRIGGER refusing;");
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(LoadedCheckSums(preset.Get()), (std::vector<LONG>{1}));
  EXPECT_TRUE(log_->Mentions(L"SQL exec error")) << "the refusal was not logged";
  ExpectSoundFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipCacheRefusedRowTest, testing::ValuesIn(kRefusedRowCases),
                         [](const testing::TestParamInfo<RefusedRowCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
