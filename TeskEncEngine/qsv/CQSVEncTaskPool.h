#pragma once
// The ring of output tasks of one Quick Sync encoder. The encoder takes a
// free task for every encode call; when all are in flight it lets the pool
// finish the oldest (SynchronizeFirstTask): wait for its sync point (300 s),
// hand its picture to the multiplexer (VideoEsDelivery.h, with the picture
// type of its frame type and the runtime's decode time), and free it.
// Pictures thus reach the multiplexer in the order their encodes were
// submitted. Statuses are oneVPL's. Runs on the encoder's calling thread;
// only the watchdog's text is shared with its thread.

#include <memory>
#include <vector>

#include "TeskEncEngine/qsv/CQSVEncTask.h"
#include "TeskLogger.h"
#include "TeskMultiplexer.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"

// The TeskPictureType of a oneVPL frame type (IDR, I, P, B, first match).
INT PictureTypeOfFrameType(mfxU16 frameType);

class CQSVEncTaskPool {
 public:
  static constexpr mfxU32 kNoFreeTask = 0xFFFFFFFF;
  static constexpr mfxU32 kSyncWaitMs = 300000;

  explicit CQSVEncTaskPool(std::shared_ptr<CCallStatusMonitor> watchdog);
  CQSVEncTaskPool(const CQSVEncTaskPool&) = delete;
  CQSVEncTaskPool& operator=(const CQSVEncTaskPool&) = delete;
  virtual ~CQSVEncTaskPool();

  // MFX_ERR_NULL_PTR without a session, MFX_ERR_UNDEFINED_BEHAVIOR for a
  // pool or buffer size of 0.
  mfxStatus Init(std::shared_ptr<platform::hw::VplSession> session, mfxU32 poolSize, mfxU32 bufferSize,
                 ITeskLogger* logger);
  // MFX_ERR_NOT_FOUND when every task is in flight.
  mfxStatus GetFreeTask(CQSVEncTask** out);
  // MFX_ERR_NOT_FOUND when nothing is in flight; the runtime's status when
  // the wait fails (the task stays in flight); MFX_ERR_UNKNOWN when the
  // multiplexer refuses the picture.
  mfxStatus SynchronizeFirstTask();
  virtual mfxU32 GetFreeTaskIndex();
  void SetMultiplexer(ITeskMultiplexer* multiplexer);

  mfxU32 RingStart() const { return m_TaskBufferStart; }

 private:
  void SetStatus(const wchar_t* text) const;

  std::vector<std::shared_ptr<CQSVEncTask>> tasks_;
  mfxU32 poolSize_ = 0;
  mfxU32 m_TaskBufferStart = 0;
  std::shared_ptr<platform::hw::VplSession> session_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  CTeskLog log_;
  std::shared_ptr<CCallStatusMonitor> watchdog_;
};
