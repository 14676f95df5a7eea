/*
 * Keeps a content file as an object model and moves it to and from disk. Load empties the document
 * and lets ReadContentFile fill it through this object; Save hands the same object to
 * WriteContentFile. What the reading ended with is kept in two fields that Save looks at first, so
 * a document read only in part does not replace its file. Channels are made in one call and join
 * the document in another.
 */
#include "PaxContentParser/model/CContentParser.h"

#include "PaxContentParser/file/ContentFile.h"
#include "PaxContentParser/model/CAdditionalInfo.h"
#include "PaxContentParser/model/CChannel.h"
#include "PaxContentParser/model/CContent.h"
#include "PaxContentParser/model/ContentIds.h"
#include "PaxContentParser/model/HdpValue.h"
#include "platform/com/Boundary.h"
#include "platform/win/DebugOutput.h"

HRESULT CContentParser::Create(IPaxContentParser** out) noexcept {
  return platform::CreateComObject<CContentParser>(out, [](CContentParser& document) { return document.Reset(); });
}

HRESULT CContentParser::Reset() {
  SetVersion(3);
  const LONG contentId = NextContentId();
  // The old content is released before the new one is made, so after a failure content_ is null
  // and GetContent answers E_FAIL.
  if (const HRESULT created = CContent::Create(content_.ReleaseAndGetAddressOf(), contentId); FAILED(created))
    return created;
  channels_.Clear();
  return CAdditionalInfo::Create(additionalInfo_.ReleaseAndGetAddressOf());
}

HRESULT CContentParser::Load(LPCWSTR path) noexcept { return Load(path, L""); }
HRESULT CContentParser::Save(LPCWSTR path) noexcept { return Save(path, L""); }

HRESULT CContentParser::Load(LPCWSTR path, LPCWSTR password) noexcept {
  // The method is noexcept, so an exception that got out of it would end the process; the guard
  // turns it into a result code.
  return platform::GuardResult([&] {
    if (const HRESULT reset = Reset(); FAILED(reset)) return reset;
    // Reset has just set 3, the version of a new document. A file being read starts from 1
    // instead, which stands unless the reader sets another.
    SetVersion(1);
    const HRESULT hr = ReadContentFile(path, this, password);
    // Both fields are written after each read, failed or not, so a later good Load lifts the
    // refusal in Save. A failure that IsContentReadFailure does not count leaves readFailure_ at
    // S_OK.
    protectedTextsLost_ = hr == PAX_E_DECIPHER_FAILED;
    readFailure_ = IsContentReadFailure(hr) ? hr : S_OK;
    return hr;
  });
}

HRESULT CContentParser::Save(LPCWSTR path, LPCWSTR password) noexcept {
  return platform::GuardResult([&] {
    if (protectedTextsLost_) {
      // A null path becomes an empty text, since a null pointer must not reach %s.
      platform::DebugOutput(L"Content file %s not saved: the document was loaded without its protected texts",
                            path ? path : L"");
      return PAX_E_DECIPHER_FAILED;
    }
    if (FAILED(readFailure_)) {
      platform::DebugOutput(
          L"Content file %s not saved: the document was loaded from a file that could not be read whole",
          path ? path : L"");
      return readFailure_;
    }
    return WriteContentFile(path, this, password);
  });
}

HRESULT CContentParser::GetVersion(LONG* version) noexcept { return HdpGetValue(version_, version); }
HRESULT CContentParser::SetVersion(LONG version) noexcept { return HdpSetInteger(version_, version); }

HRESULT CContentParser::GetContent(IHdpContent** content) noexcept {
  if (!content) return E_POINTER;
  if (!content_) return E_FAIL;
  content_.CopyTo(content);
  return S_OK;
}

LONG CContentParser::GetChannelCount() noexcept { return channels_.Count(); }
HRESULT CContentParser::GetChannel(LONG index, IHdpChannel** channel) noexcept { return channels_.Get(index, channel); }
HRESULT CContentParser::CreateChannel(IHdpChannel** channel) noexcept {
  // The counter starts at 0 and is raised first, so the first channel gets 1 and the next 2. The
  // channel is not in the list until AddChannel is called.
  return CChannel::Create(channel, ++channelCounter_);
}
HRESULT CContentParser::AddChannel(IHdpChannel* channel) noexcept { return channels_.Add(channel); }
HRESULT CContentParser::RemoveChannel(IHdpChannel* channel) noexcept { return channels_.Remove(channel); }

HRESULT CContentParser::GetAdditionalInfo(IHdpAdditionalInfo** info) noexcept {
  if (!info) return E_POINTER;
  if (!additionalInfo_) return HDP_E_ABSENT;
  additionalInfo_.CopyTo(info);
  return S_OK;
}
