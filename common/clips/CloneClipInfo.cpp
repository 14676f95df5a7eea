#include "common/clips/CloneClipInfo.h"

#include "common/clips/CClipInfoEntry.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

void CopyMovieFiles(IYolClipInfo* source, IYolClosedClipInfoSetter* target) {
  if (const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(source)) {
    const ULONG channelCount = channels->GetChannelCount();
    for (ULONG channel = 0; channel < channelCount; ++channel) {
      LONG count = 0;
      if (FAILED(channels->GetMovieCount(channel, &count))) continue;
      for (ULONG index = 0; index < static_cast<ULONG>(count); ++index) {
        LPCWSTR path = nullptr;
        if (FAILED(channels->GetMoviePath(channel, index, &path))) continue;
        LONG duration = 0;
        channels->GetMovieDuration(channel, index, &duration);
        target->AddChannelMovie(channel, path, duration);
      }
    }
    return;
  }
  // Without channels the source knows only the clip's duration: it goes to the first file.
  const LONG count = source->GetMovieFileCount();
  for (ULONG index = 0; index < static_cast<ULONG>(count); ++index)
    target->AddChannelMovie(0, source->GetMovieFilePath(index), index == 0 ? source->GetDuration() : 0);
}

void CopyClosedValues(IYolClipInfo* source, IYolClosedClipInfoSetter* target) {
  target->SetImporter(source->GetImporterName(), source->GetImporterGuid());
  target->SetOwner(source->GetOwner());
  target->SetProjectPath(source->GetProjectPath());
  target->SetTitle(source->GetTitle());
  target->SetDuration(source->GetDuration());
  SYSTEMTIME recorded{};
  if (SUCCEEDED(source->GetRecordDate(&recorded))) target->SetRecordDate(&recorded);

  CopyMovieFiles(source, target);

  const ULONG chapterCount = source->GetChapterCount();
  for (ULONG index = 0; index < chapterCount; ++index) {
    LPCWSTR stillPath = nullptr;
    const LONG time = source->GetChapter(index, &stillPath);
    target->AddChapter(time, stillPath);
  }

  if (const auto medical = QueryAs<IYolClipMedicalInfo>(source)) {
    ComPtr<IYolClipMedicalInfo> copy;
    if (SUCCEEDED(medical->Clone(copy.ReleaseAndGetAddressOf()))) target->SetMedicalInfo(copy.Get());
  }
  if (const auto dicom = QueryAs<IYolClipDicomInfo>(source)) {
    ComPtr<IYolClipDicomInfo> copy;
    if (SUCCEEDED(dicom->Clone(copy.ReleaseAndGetAddressOf()))) target->SetDicomInfo(copy.Get());
  }
  if (const auto writer = QueryAs<IJovLogWriter>(source)) target->SetLogWriter(writer.Get());

  target->SetClipCaps(source->GetClipCaps());
  target->SetFileSize(source->GetFileSize());
}

void CopyOpenValues(IYolClipInfo* source, IYolClipInfoSetter* target) {
  const ULONG presetCount = source->GetPresetCount();
  for (ULONG index = 0; index < presetCount; ++index)
    target->AddPreset(source->GetPresetName(index), source->GetPresetGuid(index));
  target->SetCheckSum(source->GetCheckSum());
  target->SetClipType(source->GetClipType());
}

void CopyCopyPaths(IYolClipInfo* source, IYolClosedClipInfoSetter* target) {
  const auto copies = QueryAs<IYolClipCopyInfo>(source);
  if (!copies) return;
  const ULONG count = copies->GetCopyPathCount();
  for (ULONG index = 0; index < count; ++index) target->AddCopyPath(copies->GetCopyPath(index));
}

// The copy of interface I, when both clips offer it.
template <typename I>
void CopyFace(IYolClipInfo* source, IYolClipInfo* clone) {
  const auto from = QueryAs<I>(source);
  const auto to = QueryAs<I>(clone);
  if (from && to) from->CopyTo(to.Get());
}

}  // namespace

HRESULT CloneClipInfo(IYolClipInfo* source, IYolClipInfo** clone) {
  if (!source || !clone) return E_POINTER;
  return platform::GuardResult([&] {
    ComPtr<IYolClipInfo> made;
    if (FAILED(CreateClipInfoEntry(made.ReleaseAndGetAddressOf()))) return E_FAIL;

    const auto closed = QueryAs<IYolClosedClipInfoSetter>(made.Get());
    if (closed) CopyClosedValues(source, closed.Get());
    if (const auto open = QueryAs<IYolClipInfoSetter>(made.Get())) CopyOpenValues(source, open.Get());
    if (closed) CopyCopyPaths(source, closed.Get());

    // Values first, then the user chapters, all six in/out lists and the scene chapters.
    CopyFace<IYolClipAdditionalInfo>(source, made.Get());
    CopyFace<IYolClipUserMovieChapterInfo>(source, made.Get());
    CopyFace<IYolClipUserMovieInOutInfo>(source, made.Get());
    CopyFace<IYolClipSceneMovieChapterInfo>(source, made.Get());

    *clone = made.Detach();
    return S_OK;
  });
}
