#pragma once

#include <atomic>

#include "PaxContentParser.h"
#include "PaxContentParser/model/CHdpList.h"
#include "PaxContentParser/model/CHdpObject.h"

// The document: one content description file as an object model.
class CContentParser final : public CHdpObject<IPaxContentParser, IPaxContentParser2, IPaxContentParser3> {
 public:
  // A reset document: version 3, a content with a fresh id, no channels and
  // plain additional information.
  [[nodiscard]] static HRESULT Create(IPaxContentParser** out) noexcept;

  HRESULT Load(LPCWSTR path) noexcept override;
  HRESULT Save(LPCWSTR path) noexcept override;
  HRESULT GetVersion(LONG* version) noexcept override;
  HRESULT GetContent(IHdpContent** content) noexcept override;
  LONG GetChannelCount() noexcept override;
  HRESULT GetChannel(LONG index, IHdpChannel** channel) noexcept override;
  HRESULT CreateChannel(IHdpChannel** channel) noexcept override;
  HRESULT AddChannel(IHdpChannel* channel) noexcept override;
  HRESULT RemoveChannel(IHdpChannel* channel) noexcept override;
  HRESULT GetAdditionalInfo(IHdpAdditionalInfo** info) noexcept override;

  HRESULT SetVersion(LONG version) noexcept override;

  // Load gives PAX_E_DECIPHER_FAILED when protected texts were left empty;
  // Save then refuses with the same code until a Load succeeds.
  HRESULT Load(LPCWSTR path, LPCWSTR password) noexcept override;
  HRESULT Save(LPCWSTR path, LPCWSTR password) noexcept override;

  // Empties the document for a new file. The channel counter goes on.
  // The result is that of making the additional information; a content
  // that cannot be made leaves the document without one.
  [[nodiscard]] HRESULT Reset();

 private:
  std::optional<LONG> version_;
  platform::ComPtr<IHdpContent> content_;
  CHdpList<IHdpChannel> channels_;
  platform::ComPtr<IHdpAdditionalInfo> additionalInfo_;
  std::atomic<LONG> channelCounter_{0};
  // The last Load could not decipher protected texts: saving would
  // overwrite the patient data with the emptied texts.
  bool protectedTextsLost_ = false;
  // Saving such a document would put what was read in the place of the whole file.
  HRESULT readFailure_ = S_OK;
};
