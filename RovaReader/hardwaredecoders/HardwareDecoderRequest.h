#pragma once
// The request a hardware decoder's caller hands its decode thread: the next
// picture, or a step of a search for a target time, written into the
// caller's frame in the layout it names. The caller fills the record, sets
// the request event and waits for done (warning every 10 s); the decode
// thread answers with one picture or a result. A flush raises reset, which
// ends a delivery that waits for its request.

#include <functional>
#include <memory>

#include "RovaVideoFrame.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class HardwareDecoderRequest {
 public:
  HardwareDecoderRequest();

  // The caller's side, one request at a time; fourCC 0 takes the stream's
  // own. Next asks for the next picture; Search runs rounds of a search for
  // target until its picture is found, a round fails or the budget of rounds
  // is spent (E_POINTER without a frame: a search writes into it).
  // slowWarning is logged each time a round waits long.
  [[nodiscard]] HRESULT Next(UINT fourCC, IRovaVideoFrame* destination, const CRovaLog& log,
                             const wchar_t* slowWarning);
  [[nodiscard]] HRESULT Search(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination, const CRovaLog& log,
                               const wchar_t* slowWarning);

  // The decode thread's side. False when stop was set instead of request.
  [[nodiscard]] bool WaitForRequest();
  // False when stop or reset ended the wait: the request is answered with
  // E_ABORT.
  [[nodiscard]] bool WaitToDeliver();
  void Finish(HRESULT status);
  // Answers the request with a picture at time: the next picture, or the
  // search's rule. write(stamp) writes the picture with that time.
  void Answer(INT64 time, UINT64 frameRate, const std::function<HRESULT(INT64 stamp)>& write);

  // Writes a picture into the request's frame through write, which fills
  // the frame's planes, and stores time with it; the frame takes format.
  [[nodiscard]] HRESULT Write(IRovaVideoInfo* format, INT64 time,
                              const std::function<HRESULT(platform::codecsdk::McFrameDescriptor&)>& write);

  platform::Event& Stop() { return *stop_; }
  platform::Event& Reset() { return *reset_; }
  platform::Event& Done() { return *done_; }

  UINT fourCC = 0;
  platform::ComPtr<IRovaVideoFrame> destination;
  HRESULT result = S_OK;
  bool found = false;
  // Packets read for this request; a decoder may limit them.
  int packets = 0;

 private:
  // Clear the record for a new request or search.
  void BeginNext(UINT fourCC, IRovaVideoFrame* destination);
  void BeginSearch(INT64 target, UINT fourCC, IRovaVideoFrame* destination);
  // One round: sets request and waits for done.
  [[nodiscard]] HRESULT Round(const CRovaLog& log, const wchar_t* slowWarning);

  std::unique_ptr<platform::Event> stop_;
  std::unique_ptr<platform::Event> request_;
  std::unique_ptr<platform::Event> reset_;
  std::unique_ptr<platform::Event> done_;
  // A search for a target time (any time, even a negative one), or the
  // next picture.
  bool searching_ = false;
  INT64 target_ = -1;
  bool delivered_ = false;
};
