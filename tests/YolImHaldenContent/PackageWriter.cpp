/*
 * Builds a content document through the parser's COM objects, saves it to one file, and has
 * helpers for filler files and dates. WritePackage loads the parser once, fills the content
 * header, then makes the channels one by one, each with its movies before its stills, then the
 * additional information, and saves last. A child object is created by its parent, filled, and
 * then handed back to the parent through an Add or Set call. Newer interfaces are reached through
 * Query, which gives null when the object lacks them. An HRESULT that is checked ends the work at
 * once, so nothing is saved after it.
 */
#include "PackageWriter.h"

#include <fstream>

#include "common/content/ContentParserClient.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"

using platform::ComPtr;

namespace {

// The interface id is taken from Face, so the id asked for and the type of the returned pointer
// cannot disagree. The object is dereferenced and must not be null.
template <typename Face>
ComPtr<Face> Query(IUnknown* object) {
  ComPtr<Face> face;
  // Null when the object lacks the face; the callers test for it.
  (void)object->QueryInterface(platform::IidOf<Face>(), face.ReleaseAndGetVoidAddress());
  return face;
}

// Numbers the remarks from 1 in list order, all under the same tag: {"a", "b"} becomes
// AddRemark(1, L"tag", "a") and AddRemark(2, L"tag", "b"). Stops at the first failure, with the
// earlier remarks already added.
HRESULT AddRemarks(IUnknown* element, const std::vector<std::wstring>& remarks) {
  auto list = Query<IHdpCommonRemark>(element);
  if (!list) return E_NOINTERFACE;
  LONG index = 1;
  for (const std::wstring& remark : remarks)
    if (const HRESULT hr = list->AddRemark(index++, L"tag", remark.c_str()); FAILED(hr)) return hr;
  return S_OK;
}

HRESULT WriteMovies(IHdpChannel* channel, const ChannelSpec& spec) {
  // Ids start again at 1 in each channel, so a LinkSpec with its default movieId of 1 names the
  // first movie of its own channel.
  LONG id = 1;
  for (const auto& items : spec.movies) {
    ComPtr<IHdpMovie> movie;
    HRESULT hr = channel->CreateMovie(movie.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    movie->SetId(id++);
    // Item indexes also count from 1 and restart for each movie.
    LONG index = 1;
    for (const MovieItemSpec& itemSpec : items) {
      ComPtr<IHdpMovieItem> item;
      if (FAILED(hr = movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) return hr;
      item->SetIndex(index++);
      if (!itemSpec.file.empty() && FAILED(hr = item->SetMovieFile(itemSpec.file.c_str()))) return hr;
      item->SetDuration(itemSpec.statedDurationMs);
      ComPtr<IHdpVideo> video;
      // An item without a video object is still added; it then carries no frame rate and no
      // stereoscopics.
      if (SUCCEEDED(item->CreateVideo(video.ReleaseAndGetAddressOf()))) {
        // The optional is tested for presence, not for its value: nullopt leaves the rate unset,
        // while 0.0 is written as a stated rate.
        if (itemSpec.frameRate && FAILED(hr = video->SetFrameRate(*itemSpec.frameRate))) return hr;
        if (!itemSpec.stereoscopics.empty())
          if (auto video2 = Query<IHdpVideo2>(video.Get()))
            if (FAILED(hr = video2->SetStereoscopics(itemSpec.stereoscopics.c_str()))) return hr;
        item->SetVideo(video.Get());
      }
      if (FAILED(hr = movie->AddMovieItem(item.Get()))) return hr;
    }
    if (FAILED(hr = channel->AddMovie(movie.Get()))) return hr;
  }
  return S_OK;
}

HRESULT WriteStills(IHdpChannel* channel, const ChannelSpec& spec) {
  // A channel without stills gets no mark object at all, rather than an empty one.
  if (spec.stills.empty()) return S_OK;
  ComPtr<IHdpMark> mark;
  HRESULT hr = channel->CreateMark(mark.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // All stills of a channel become items of one mark, which is added once they are complete.
  for (const StillSpec& stillSpec : spec.stills) {
    ComPtr<IHdpMarkItem> item;
    if (FAILED(hr = mark->CreateMarkItem(item.ReleaseAndGetAddressOf()))) return hr;
    if (!stillSpec.file.empty() && FAILED(hr = item->SetMarkFile(stillSpec.file.c_str()))) return hr;
    if (!stillSpec.stereoImageType.empty())
      if (auto item2 = Query<IHdpMarkItem2>(item.Get()))
        if (FAILED(hr = item2->SetStereoImageType(stillSpec.stereoImageType.c_str()))) return hr;
    for (const LinkSpec& linkSpec : stillSpec.links) {
      ComPtr<IHdpLinkedMovie> link;
      if (FAILED(hr = item->CreateLinkedMovie(link.ReleaseAndGetAddressOf()))) return hr;
      link->SetIdAndIndex(linkSpec.movieId, linkSpec.itemIndex);
      // An offset of 0 is written too; nullopt alone leaves it out.
      if (linkSpec.timeOffset) link->SetTimeOffset(*linkSpec.timeOffset);
      if (linkSpec.frameOffset) link->SetFrameOffset(*linkSpec.frameOffset);
      if (FAILED(hr = item->AddLinkedMovie(link.Get()))) return hr;
    }
    if (FAILED(hr = mark->AddMarkItem(item.Get()))) return hr;
  }
  return channel->AddMark(mark.Get());
}

HRESULT WriteAdditional(IPaxContentParser* document, const PackageSpec& spec) {
  ComPtr<IHdpAdditionalInfo> additional;
  HRESULT hr = document->GetAdditionalInfo(additional.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Password protection covers the additional information's texts.
  if (!spec.password.empty())
    if (auto protection = Query<IHdpAdditionalInfo2>(additional.Get())) protection->SetEncryption(2);
  // Place and comments share one common info object, which is made when at least one of them is
  // given.
  if (!spec.place.empty() || !spec.comments.empty()) {
    ComPtr<IHdpCommonInfo> common;
    if (FAILED(hr = additional->CreateCommonInfo(common.ReleaseAndGetAddressOf()))) return hr;
    if (!spec.place.empty() && FAILED(hr = common->SetPlace(spec.place.c_str()))) return hr;
    auto comments = Query<IHdpCommonInfo2>(common.Get());
    for (const std::wstring& text : spec.comments) {
      ComPtr<IHdpCommentInfo> comment;
      // The null test stands first, so a missing comments interface is not called. It matters once
      // there is a comment to write; a place alone does not need that interface.
      if (!comments || FAILED(hr = comments->CreateCommentInfo(comment.ReleaseAndGetAddressOf()))) return E_FAIL;
      if (FAILED(hr = comment->SetComment(text.c_str())) || FAILED(hr = comments->AddCommentInfo(comment.Get())))
        return hr;
    }
    if (FAILED(hr = additional->SetCommonInfo(common.Get()))) return hr;
  }
  // The modality goes into the step of this entry, so without an accession number it is not
  // written.
  if (!spec.accessionNumber.empty()) {
    auto holder = Query<IHdpAdditionalInfo3>(additional.Get());
    ComPtr<IHdpDicomInfo> dicom;
    ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
    // A missing holder leaves hr at the success of the earlier calls, which is why the return
    // below picks E_NOINTERFACE in that case and hr otherwise.
    if (!holder || FAILED(hr = holder->CreateDicomInfo(dicom.ReleaseAndGetAddressOf())) ||
        FAILED(hr = dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf())))
      return FAILED(hr) ? hr : E_NOINTERFACE;
    if (FAILED(hr = dicom->SetAccessionNumber(spec.accessionNumber.c_str())) ||
        FAILED(hr = step->SetModality(spec.modality.c_str())) ||
        FAILED(hr = dicom->AddScheduledProcedureStepSequence(step.Get())) ||
        FAILED(hr = holder->SetDicomInfo(dicom.Get())))
      return hr;
  }
  if (!spec.patientId.empty()) {
    ComPtr<IHdpMedicalInfo> medical;
    if (FAILED(hr = additional->CreateMedicalInfo(medical.ReleaseAndGetAddressOf()))) return hr;
    if (FAILED(hr = medical->SetPatientID(spec.patientId.c_str())) ||
        FAILED(hr = additional->SetMedicalInfo(medical.Get())))
      return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT WritePackage(const std::filesystem::path& contentFile, const PackageSpec& spec) {
  // Shared by all calls in the process: the parser is loaded on the first call, and a load that
  // failed is tried again on the next.
  static CContentParserClient client;
  HRESULT hr = client.IsLoaded() ? S_OK : client.Load();
  if (FAILED(hr)) return hr;
  ComPtr<IPaxContentParser> document;
  if (FAILED(hr = client.CreateDocument(document.ReleaseAndGetAddressOf()))) return hr;
  if (auto versioned = Query<IPaxContentParser2>(document.Get())) versioned->SetVersion(spec.version);
  ComPtr<IHdpContent> content;
  if (FAILED(hr = document->GetContent(content.ReleaseAndGetAddressOf()))) return hr;
  if (!spec.name.empty() && FAILED(hr = content->SetName(spec.name.c_str()))) return hr;
  if (spec.start) content->SetStartTime(&*spec.start);
  if (spec.end) content->SetEndTime(&*spec.end);
  if (auto content2 = Query<IHdpContent2>(content.Get())) {
    if (spec.startUtc) content2->SetStartTimeUTC(&*spec.startUtc);
    if (spec.endUtc) content2->SetEndTimeUTC(&*spec.endUtc);
  }
  for (const ChannelSpec& channelSpec : spec.channels) {
    ComPtr<IHdpChannel> channel;
    if (FAILED(hr = document->CreateChannel(channel.ReleaseAndGetAddressOf()))) return hr;
    if (!channelSpec.thumbnail.empty() && FAILED(hr = channel->SetThumbnailFile(channelSpec.thumbnail.c_str())))
      return hr;
    // The second write runs only if the first succeeded, and hr holds the result of whichever
    // failed.
    if (FAILED(hr = WriteMovies(channel.Get(), channelSpec)) || FAILED(hr = WriteStills(channel.Get(), channelSpec)))
      return hr;
    if (!channelSpec.remarks.empty()) AddRemarks(channel.Get(), channelSpec.remarks);
    if (FAILED(hr = document->AddChannel(channel.Get()))) return hr;
  }
  if (FAILED(hr = WriteAdditional(document.Get(), spec))) return hr;
  const std::wstring path = platform::WideFromPath(contentFile);
  // A password needs the Save that takes one. If the document lacks that interface the call fails
  // instead of saving an unprotected file.
  if (!spec.password.empty()) {
    auto protectedSave = Query<IPaxContentParser3>(document.Get());
    return protectedSave ? protectedSave->Save(path.c_str(), spec.password.c_str()) : E_NOINTERFACE;
  }
  return document->Save(path.c_str());
}

// Steps a linear congruential generator and writes bits 16 to 23 of each value, because the lowest
// bits of such a generator repeat after short periods. Unsigned overflow wraps by definition, so
// equal seeds give equal files. With seed 0 the start value is 1, the next 1103527590, and the
// first byte 0xC6.
void WriteBytes(const std::filesystem::path& path, std::size_t count, unsigned seed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  unsigned value = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < count; ++i) {
    value = value * 1103515245u + 12345u;
    out.put(static_cast<char>((value >> 16) & 0xFF));
  }
}

// Fields not given stay zero, so wDayOfWeek is 0 whatever the date, and is not worked out from it.
SYSTEMTIME MakeTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  return time;
}
