/*
 * Lends out output tasks from a ring and completes them oldest first. A task counts as taken once
 * the caller's encode has set its sync point, not when GetFreeTask returns it. m_TaskBufferStart
 * marks the oldest task in flight; the search for a free task starts there, and
 * SynchronizeFirstTask moves it on after delivering a picture. Init must succeed before either is
 * of use, and each sets the watchdog text on entry and resets it on exit.
 */
#include "TeskEncEngine/qsv/CQSVEncTaskPool.h"

#include "TeskEncEngine/qsv/QsvErrorLine.h"
#include "TeskEncEngine/videoencoder/VideoEsDelivery.h"

INT PictureTypeOfFrameType(mfxU16 frameType) {
  if (frameType & (MFX_FRAMETYPE_IDR | MFX_FRAMETYPE_xIDR)) return TeskPicture_Idr;
  if (frameType & (MFX_FRAMETYPE_I | MFX_FRAMETYPE_xI)) return TeskPicture_Intra;
  if (frameType & (MFX_FRAMETYPE_P | MFX_FRAMETYPE_xP)) return TeskPicture_Predicted;
  if (frameType & (MFX_FRAMETYPE_B | MFX_FRAMETYPE_xB)) return TeskPicture_Bidirectional;
  return TeskPicture_Unknown;
}

CQSVEncTaskPool::CQSVEncTaskPool(std::shared_ptr<CCallStatusMonitor> watchdog) : watchdog_(std::move(watchdog)) {}

CQSVEncTaskPool::~CQSVEncTaskPool() {
  for (auto& task : tasks_) task->Free();
  tasks_.clear();
}

void CQSVEncTaskPool::SetStatus(const wchar_t* text) const {
  if (watchdog_) watchdog_->SetStatus(text);
}

mfxStatus CQSVEncTaskPool::Init(std::shared_ptr<platform::hw::VplSession> session, mfxU32 poolSize, mfxU32 bufferSize,
                                ITeskLogger* logger) {
  // All arguments are checked before any member changes, so a rejected call leaves the pool as it
  // was.
  if (!session) return MFX_ERR_NULL_PTR;
  if (poolSize == 0) {
    PrintQsvErrorLine(MFX_ERR_UNDEFINED_BEHAVIOR, 33);
    return MFX_ERR_UNDEFINED_BEHAVIOR;
  }
  if (bufferSize == 0) {
    PrintQsvErrorLine(MFX_ERR_UNDEFINED_BEHAVIOR, 34);
    return MFX_ERR_UNDEFINED_BEHAVIOR;
  }
  session_ = std::move(session);
  poolSize_ = poolSize;
  log_ = CTeskLog(logger);
  tasks_.clear();
  for (mfxU32 i = 0; i < poolSize; ++i) tasks_.push_back(std::make_shared<CQSVEncTask>(bufferSize));
  return MFX_ERR_NONE;
}

mfxU32 CQSVEncTaskPool::GetFreeTaskIndex() {
  if (poolSize_ == 0) return kNoFreeTask;
  for (mfxU32 i = 0; i < poolSize_; ++i) {
    // Probing in ring order keeps tasks in submission order: with 4 tasks and start 3 the order is
    // 3, 0, 1, 2.
    const mfxU32 index = (m_TaskBufferStart + i) % poolSize_;
    if (!tasks_[index]->syncPoint) return index;
  }
  return kNoFreeTask;
}

// Writes *out only on success; on any other status the caller's pointer keeps its old value.
mfxStatus CQSVEncTaskPool::GetFreeTask(CQSVEncTask** out) {
  SetStatus(L"CQSVEncTaskPool::GetFreeTask()");
  mfxStatus status = MFX_ERR_NONE;
  if (!out) {
    status = MFX_ERR_NULL_PTR;
  } else if (tasks_.empty()) {
    PrintQsvErrorLine(MFX_ERR_NOT_INITIALIZED, 202);
    status = MFX_ERR_NOT_INITIALIZED;
  } else {
    const mfxU32 index = GetFreeTaskIndex();
    if (index == kNoFreeTask)
      status = MFX_ERR_NOT_FOUND;
    else
      *out = tasks_[index].get();
  }
  SetStatus(L"");
  return status;
}

mfxStatus CQSVEncTaskPool::SynchronizeFirstTask() {
  SetStatus(L"CQSVEncTaskPool::SynchronizeFirstTask()");
  if (tasks_.empty()) {
    PrintQsvErrorLine(MFX_ERR_NOT_INITIALIZED, 84);
    SetStatus(L"");
    return MFX_ERR_NOT_INITIALIZED;
  }
  if (!session_) {
    SetStatus(L"");
    return MFX_ERR_NOT_INITIALIZED;
  }
  CQSVEncTask& task = *tasks_[m_TaskBufferStart];
  // The start index rests on the oldest task in flight, so an idle task here means there is
  // nothing to wait for.
  if (!task.syncPoint) {
    SetStatus(L"");
    return MFX_ERR_NOT_FOUND;
  }
  SetStatus(L"m_pMFXSession->SyncOperation()");
  const mfxStatus synced = session_->SyncOperation(task.syncPoint, kSyncWaitMs);
  // Warnings count as failure too: a wait that times out returns the positive
  // MFX_WRN_IN_EXECUTION, and the picture is not complete yet.
  if (synced != MFX_ERR_NONE) {
    log_.Error(
        L"CQSVEncTaskPool::SynchronizeFirstTask() - m_pMFXSession->SyncOperation() failed %d, m_TaskBufferStart %d",
        static_cast<int>(synced), m_TaskBufferStart);
    SetStatus(L"");
    return synced;
  }
  const mfxBitstream& bitstream = task.bitstream;
  // An encode that produced no bytes delivers nothing, but its task is still freed below.
  if (bitstream.DataLength != 0) {
    SetStatus(L"pMultiplexer->SetVideoEsBuffer()");
    const HRESULT hr = DeliverVideoEsBuffer(multiplexer_.Get(), static_cast<INT64>(bitstream.TimeStamp),
                                            bitstream.DecodeTimeStamp, PictureTypeOfFrameType(bitstream.FrameType),
                                            bitstream.Data + bitstream.DataOffset, bitstream.DataLength);
    if (FAILED(hr)) {
      log_.Error(L"m_pMultiplexer->SetVideoEsBuffer() failed %08x", static_cast<UINT>(hr));
      SetStatus(L"");
      return MFX_ERR_UNKNOWN;
    }
  }
  task.Free();
  // Moves to the next task in flight. If there is none, the loop goes full circle: with 4 tasks
  // and start 1 it visits 2, 3, 0 and ends on 1 again.
  for (mfxU32 i = 0; i < poolSize_; ++i) {
    m_TaskBufferStart = (m_TaskBufferStart + 1) % poolSize_;
    if (tasks_[m_TaskBufferStart]->syncPoint) break;
  }
  SetStatus(L"");
  return MFX_ERR_NONE;
}

void CQSVEncTaskPool::SetMultiplexer(ITeskMultiplexer* multiplexer) {
  multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
}
