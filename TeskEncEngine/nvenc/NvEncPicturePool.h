#pragma once
// The NVENC back ends' input pictures: staging textures the caller's
// thread fills and the encode thread submits, kept in two first-in
// first-out lists (free, queued) under one lock. A waiting taker gives up
// when the pool is closed or its time limit passes; a closed pool takes no
// picture back into the queue. Any thread.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/hw/NvEncodeApi.h"

struct ENC_PICTURE {
  NV_ENC_PIC_PARAMS picParams{};
  platform::ComPtr<ID3D11Texture2D> texture;
};

class NvEncPicturePool {
 public:
  enum class Take { Taken, Closed, TimedOut, Stopped };

  // Makes count pictures of the buffer format's texture and opens the pool.
  // E_FAIL for a buffer format without a texture format, else the device's
  // failure ("CreateTexture2D() failed" is the caller's to log).
  [[nodiscard]] HRESULT Create(ID3D11Device* device, UINT width, UINT height, std::uint32_t bufferFormat, int count);
  // Closes the pool: waiting takers give up, the queue takes no picture,
  // the encode thread leaves once the queue is empty.
  void Close();
  // Drops every picture (after the encode thread ended).
  void Clear();

  // Waits for a free picture; stop() is asked every millisecond and ends the
  // wait (Stopped) when true; warn(n) is called every warnEveryMs.
  template <typename Stop, typename Warn>
  Take TakeFree(std::shared_ptr<ENC_PICTURE>* picture, unsigned int limitMs, unsigned int warnEveryMs, Stop stop,
                Warn warn);
  void ReturnFree(std::shared_ptr<ENC_PICTURE> picture);
  // false when the pool was closed meanwhile: the picture is dropped.
  [[nodiscard]] bool Queue(std::shared_ptr<ENC_PICTURE> picture);
  // The next queued picture; null when none, with *finished set when the
  // pool is closed and the queue empty.
  std::shared_ptr<ENC_PICTURE> NextQueued(bool* finished);
  // The encode thread's wait for work, at most 1 ms.
  void WaitForWork();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<ENC_PICTURE>> free_;
  std::deque<std::shared_ptr<ENC_PICTURE>> queued_;
  bool open_ = false;
};

#include "TeskEncEngine/nvenc/NvEncPicturePoolTake.h"
