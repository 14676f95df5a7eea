#pragma once
// The stand-alone still viewer: one top-level still frame over a marker list
// made from the files of its command line, or from the first content
// description file among them that loads. The content parser library stays
// loaded while the viewer lives. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "JovStillFrame.h"
#include "JovStillViewer.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/ComObject.h"

class CStillViewerImpl final : public platform::ComObject<IJovStillViewer> {
 public:
  CStillViewerImpl(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings);

  HRESULT Run(JovStillViewerQuitCallback quit, void* context, LPCWSTR commandLine, HWND* frame) noexcept override;

  [[nodiscard]] HRESULT LoadContentParser();
  HRESULT ParseCommandLine(const std::wstring& commandLine);
  [[nodiscard]] HRESULT OpenStills(const std::vector<std::wstring>& files);

  CStillFrame* Frame() const { return frame_; }

 private:
  void ShowMessage(const std::wstring& text, UINT style);

  std::shared_ptr<CContentParserClient> parser_;
  QPointer<CStillFrame> frame_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovLogWriter> log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
};
