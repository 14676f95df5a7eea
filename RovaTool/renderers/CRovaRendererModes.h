#pragma once
// The mode values every renderer keeps: each setter stores its value with
// an atomic exchange and answers S_OK, each getter reads it; nothing is
// checked, as a value outside the tables acts as their "other" row.

#include <atomic>

#include "RovaTool/renderers/IRovaRenderer.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"

class CRovaRendererModes : public platform::ComObject<IRovaRenderer> {
 public:
  HRESULT SetAspectMode(INT mode) noexcept override try { return Store(aspectMode_, mode); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  INT GetAspectMode() noexcept override { return aspectMode_; }
  HRESULT SetDeinterlaceMode(INT code) noexcept override try { return Store(deinterlaceMode_, code); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  INT GetDeinterlaceMode() noexcept override { return deinterlaceMode_; }
  HRESULT SetPauseFieldMode(INT code) noexcept override try { return Store(pauseFieldMode_, code); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  INT GetPauseFieldMode() noexcept override { return pauseFieldMode_; }
  HRESULT Set3DMode(INT mode) noexcept override try { return Store(mode3D_, mode); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  INT Get3DMode() noexcept override { return mode3D_; }
  HRESULT SetRotation(INT degrees) noexcept override try { return Store(rotation_, degrees); } catch (...) {
    return platform::ResultOfCurrentException();
  }
  INT GetRotation() noexcept override { return rotation_; }

 protected:
  CRovaRendererModes(INT deinterlaceMode, INT pauseFieldMode)
      : deinterlaceMode_(deinterlaceMode), pauseFieldMode_(pauseFieldMode) {}

 private:
  [[nodiscard]] static HRESULT Store(std::atomic<INT>& slot, INT value) {
    slot.exchange(value);
    return S_OK;
  }

  std::atomic<INT> aspectMode_{0};
  std::atomic<INT> deinterlaceMode_;
  std::atomic<INT> pauseFieldMode_;
  std::atomic<INT> mode3D_{0};
  std::atomic<INT> rotation_{0};
};
