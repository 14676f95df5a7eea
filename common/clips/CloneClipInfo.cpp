/*
 * Builds a new record and fills it by reading the source's getters and calling whichever setter
 * interfaces the record offers. The outcomes of the copying steps run into one CopyResult, so a
 * failed step does not stop the later ones. Only at the end does the first recorded failure decide
 * whether the record is handed out or dropped.
 */
#include "common/clips/CloneClipInfo.h"

#include "common/clips/CClipInfoEntry.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

// The first failure of a copy: a clone that lacks a value is not handed out.
class CopyResult {
 public:
  // Keeps the earliest failure: after S_OK, E_OUTOFMEMORY and E_FAIL in that order, First()
  // returns E_OUTOFMEMORY.
  void operator()(HRESULT result) {
    if (SUCCEEDED(first_) && FAILED(result)) first_ = result;
  }
  HRESULT First() const { return first_; }

 private:
  HRESULT first_ = S_OK;
};

// Prefers the source's channel view, which gives each file its own channel and duration, and falls
// back to the flat file list when the source has no such interface.
void CopyMovieFiles(IYolClipInfo* source, IYolClosedClipInfoSetter* target, CopyResult& kept) {
  if (const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(source)) {
    const ULONG channelCount = channels->GetChannelCount();
    for (ULONG channel = 0; channel < channelCount; ++channel) {
      LONG count = 0;
      // A channel or path the source cannot give is passed over without a failure in kept, which
      // records what the target answers.
      if (FAILED(channels->GetMovieCount(channel, &count))) continue;
      for (ULONG index = 0; index < static_cast<ULONG>(count); ++index) {
        LPCWSTR path = nullptr;
        if (FAILED(channels->GetMoviePath(channel, index, &path))) continue;
        LONG duration = 0;
        (void)channels->GetMovieDuration(channel, index, &duration);  // the file's path was just found
        kept(target->AddChannelMovie(channel, path, duration));
      }
    }
    // The fallback below must not run as well: it would add the source's flat file list to channel
    // 0 on top of the files just added.
    return;
  }
  // Without channels the source knows only the clip's duration: it goes to the first file.
  const LONG count = source->GetMovieFileCount();
  for (ULONG index = 0; index < static_cast<ULONG>(count); ++index) {
    // With three files and a clip duration of 900, the durations passed on are 900, 0 and 0.
    if (const LPCWSTR path = source->GetMovieFilePath(index))
      kept(target->AddChannelMovie(0, path, index == 0 ? source->GetDuration() : 0));
  }
}

void CopyClosedValues(IYolClipInfo* source, IYolClosedClipInfoSetter* target, CopyResult& kept) {
  // The importer is set only as a pair; with the name or the GUID missing, the clone's importer is
  // left as it was made.
  if (source->GetImporterName() && source->GetImporterGuid())
    kept(target->SetImporter(source->GetImporterName(), source->GetImporterGuid()));
  target->SetOwner(source->GetOwner());
  kept(target->SetProjectPath(source->GetProjectPath()));
  kept(target->SetTitle(source->GetTitle()));
  target->SetDuration(source->GetDuration());
  SYSTEMTIME recorded{};
  // A source that gives no record date is no failure of the copy: the clone's date is simply not
  // set.
  if (SUCCEEDED(source->GetRecordDate(&recorded))) kept(target->SetRecordDate(&recorded));

  CopyMovieFiles(source, target, kept);

  const ULONG chapterCount = source->GetChapterCount();
  for (ULONG index = 0; index < chapterCount; ++index) {
    LPCWSTR stillPath = nullptr;
    // The time is the return value and the still's path comes back through the pointer, which
    // stays null when the source sets none and is passed on so.
    const LONG time = source->GetChapter(index, &stillPath);
    kept(target->AddChapter(time, stillPath));
  }

  if (const auto medical = QueryAs<IYolClipMedicalInfo>(source)) {
    ComPtr<IYolClipMedicalInfo> copy;
    // The clone gets its own medical object, not a reference to the source's. When Clone fails,
    // the failure is kept and, with copy still null, nothing is attached.
    kept(medical->Clone(copy.ReleaseAndGetAddressOf()));
    if (copy) target->SetMedicalInfo(copy.Get());
  }
  if (const auto dicom = QueryAs<IYolClipDicomInfo>(source)) {
    ComPtr<IYolClipDicomInfo> copy;
    kept(dicom->Clone(copy.ReleaseAndGetAddressOf()));
    if (copy) target->SetDicomInfo(copy.Get());
  }
  if (const auto writer = QueryAs<IJovLogWriter>(source)) target->SetLogWriter(writer.Get());

  target->SetClipCaps(source->GetClipCaps());
  kept(target->SetFileSize(source->GetFileSize()));
}

void CopyOpenValues(IYolClipInfo* source, IYolClipInfoSetter* target, CopyResult& kept) {
  const ULONG presetCount = source->GetPresetCount();
  for (ULONG index = 0; index < presetCount; ++index) {
    // A preset without a name or a GUID is skipped and the rest are still added.
    if (source->GetPresetName(index) && source->GetPresetGuid(index))
      kept(target->AddPreset(source->GetPresetName(index), source->GetPresetGuid(index)));
  }
  kept(target->SetCheckSum(source->GetCheckSum()));
  kept(target->SetClipType(source->GetClipType()));
}

void CopyCopyPaths(IYolClipInfo* source, IYolClosedClipInfoSetter* target, CopyResult& kept) {
  const auto copies = QueryAs<IYolClipCopyInfo>(source);
  if (!copies) return;
  const ULONG count = copies->GetCopyPathCount();
  for (ULONG index = 0; index < count; ++index) kept(target->AddCopyPath(copies->GetCopyPath(index)));
}

// The copy of interface I, when both clips offer it.
template <typename I>
void CopyFace(IYolClipInfo* source, IYolClipInfo* clone, CopyResult& kept) {
  // A missing interface on either side leaves both the clone and kept untouched, so it does not
  // fail the copy.
  const auto from = QueryAs<I>(source);
  const auto to = QueryAs<I>(clone);
  if (from && to) kept(from->CopyTo(to.Get()));
}

}  // namespace

HRESULT CloneClipInfo(IYolClipInfo* source, IYolClipInfo** clone) {
  if (!source || !clone) return E_POINTER;
  return platform::GuardResult([&] {
    ComPtr<IYolClipInfo> made;
    if (FAILED(CreateClipInfoEntry(made.ReleaseAndGetAddressOf()))) return E_FAIL;

    CopyResult kept;
    // Held in a variable because it serves twice: for the closed values here and for the copy
    // paths after the open values.
    const auto closed = QueryAs<IYolClosedClipInfoSetter>(made.Get());
    if (closed) CopyClosedValues(source, closed.Get(), kept);
    if (const auto open = QueryAs<IYolClipInfoSetter>(made.Get())) CopyOpenValues(source, open.Get(), kept);
    if (closed) CopyCopyPaths(source, closed.Get(), kept);

    // Values first, then the user chapters, all six in/out lists and the scene chapters.
    CopyFace<IYolClipAdditionalInfo>(source, made.Get(), kept);
    CopyFace<IYolClipUserMovieChapterInfo>(source, made.Get(), kept);
    CopyFace<IYolClipUserMovieInOutInfo>(source, made.Get(), kept);
    CopyFace<IYolClipSceneMovieChapterInfo>(source, made.Get(), kept);
    // On failure *clone is not written, and made releases the partly filled record on the way out.
    if (FAILED(kept.First())) return kept.First();

    *clone = made.Detach();
    return S_OK;
  });
}
