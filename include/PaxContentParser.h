#pragma once
// The content parser: an in-process COM server whose one class is a content
// description file (".hdx") held in memory as an object model. Clients load
// "PaxContentParser.dll" by file name, ask its DllGetClassObject for the
// class factory of CLSID_PaxContentParser and create each document with
// CreateInstance for IPaxContentParser only.
//
// Every model object taken from a document carries its own reference and
// outlives the document while held.
//
// Threads: no locks; documents may be used on different threads at once, one document and its model by one at a time.

#include "HdpContent.h"
#include "HdpContentAdditional.h"
#include "HdpContentMark.h"
#include "HdpContentMedical.h"
#include "HdpContentMovie.h"

inline constexpr CLSID CLSID_PaxContentParser = platform::MakeGuid("1F64063A-E407-4BAD-AB59-CE017015D2CB");

// Load filled the document, but protected texts did not decipher (a wrong
// document password, another key text, a damaged file) and were left
// empty. Save refuses such a document, so that it cannot overwrite the
// patient data with the emptied texts.
inline constexpr HRESULT PAX_E_DECIPHER_FAILED = static_cast<HRESULT>(0x80041005);

struct IPaxContentParser : IUnknown {
  // The same as IPaxContentParser3 with an empty password.
  [[nodiscard]] virtual HRESULT Load(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT Save(LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVersion(LONG* version) noexcept = 0;
  // E_FAIL when the document has no content object.
  [[nodiscard]] virtual HRESULT GetContent(IHdpContent** content) noexcept = 0;
  virtual LONG GetChannelCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetChannel(LONG index, IHdpChannel** channel) noexcept = 0;
  // A channel with the document's next channel number as id, not yet added.
  [[nodiscard]] virtual HRESULT CreateChannel(IHdpChannel** channel) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddChannel(IHdpChannel* channel) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveChannel(IHdpChannel* channel) noexcept = 0;
  // HDP_E_ABSENT when the document has no additional information.
  [[nodiscard]] virtual HRESULT GetAdditionalInfo(IHdpAdditionalInfo** info) noexcept = 0;

 protected:
  ~IPaxContentParser() = default;
};
PLATFORM_INTERFACE_ID(IPaxContentParser, "98F21A28-2265-4585-87CE-88A0C6256E88");

struct IPaxContentParser2 : IUnknown {
  virtual HRESULT SetVersion(LONG version) noexcept = 0;

 protected:
  ~IPaxContentParser2() = default;
};
PLATFORM_INTERFACE_ID(IPaxContentParser2, "44497BCE-56A3-4CB6-AF57-96F891F28FB3");

// The password is the document password from which password protection
// derives its key; the document does not keep it. An empty text is valid.
struct IPaxContentParser3 : IUnknown {
  [[nodiscard]] virtual HRESULT Load(LPCWSTR path, LPCWSTR password) noexcept = 0;
  [[nodiscard]] virtual HRESULT Save(LPCWSTR path, LPCWSTR password) noexcept = 0;

 protected:
  ~IPaxContentParser3() = default;
};
PLATFORM_INTERFACE_ID(IPaxContentParser3, "CD97DCE8-F8BD-4D59-82C2-0CC3D3FEA237");
