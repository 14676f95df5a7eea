#pragma once
// The run of one export job as the progress dialog drives it. The encode
// process and the remux process implement it; they report to the dialog's
// window only by posted messages, the last of every started run being
// WM_ENCODE_FINISHED.

#include <string>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"

// wParam: progress in tenths of a percent, 0 to 1000; lParam 0.
constexpr UINT WM_ENCODE_PROGRESS = 0xA000;
// wParam: an EncodeStatus; lParam: the HRESULT for an error or a cancel, else 0.
constexpr UINT WM_ENCODE_STATUS = 0xA001;
// wParam: the run's HRESULT; lParam 0.
constexpr UINT WM_ENCODE_FINISHED = 0xA002;

enum EncodeStatus : WPARAM {
  EncodeStatus_Encoding = 101,
  EncodeStatus_Finished = 102,
  EncodeStatus_Error = 200,
  EncodeStatus_Cancelled = 300,
};

struct ICodingProcess : IUnknown {
  // Prepares the job on the calling thread, then runs it on a thread of its
  // own that reports to progressWindow. A failed start posts the error
  // status but no WM_ENCODE_FINISHED.
  [[nodiscard]] virtual HRESULT Start(HWND progressWindow) noexcept = 0;
  // Ends the run and waits for its thread; safe when nothing runs. The run
  // posts nothing after Stop returns. S_OK.
  virtual HRESULT Stop() noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateActivityTime() noexcept = 0;
  // The files of the last successful run.
  [[nodiscard]] virtual HRESULT GetResultFiles(std::vector<std::wstring>* files) noexcept = 0;

 protected:
  ~ICodingProcess() = default;
};
PLATFORM_INTERFACE_ID(ICodingProcess, "C695DED2-4A6B-4D3F-A86A-5F13EAEFCBDD");
