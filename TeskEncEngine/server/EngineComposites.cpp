/*
 * Creates the encoder object that belongs to a requested interface ID and returns it through that
 * interface. CreateEngineComposite compares the ID with a fixed list, and the matching branch
 * builds the object, queries it for the ID and drops the creation reference. Most branches hand
 * the encode parts to the constructor; the WMV and still-sequence encoders are made without them.
 * CreateEngineObject is the same path with the parts from EngineEncodeParts.
 */
#include "TeskEncEngine/server/EngineComposites.h"

#include "TeskEncEngine/composite/Composites.h"
#include "TeskEncEngine/stills/CSequenceStillEncoder.h"
#include "TeskEncEngine/wmencoder/CWmvEncoder.h"

namespace {

template <typename Object, typename Interface, typename... Args>
[[nodiscard]] HRESULT Make(REFIID iid, void** out, Args&&... args) {
  Interface* object = nullptr;
  // The reason for a failed creation or Init is not passed on; the caller sees E_NOINTERFACE.
  if (FAILED(platform::CreateComObject<Object>(
          &object, [](Object& made) { return made.Init(); }, std::forward<Args>(args)...)))
    return E_NOINTERFACE;
  // A successful query adds the caller's reference, so the Release below gives up only the one
  // from creation. After a failed query that Release lets the object go.
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// Separate from Make because CWmvEncoder is built by its own CreateInstance; the reference
// handling is the same.
[[nodiscard]] HRESULT MakeWmv(REFIID iid, void** out) {
  ITeskWmvEncoder* object = nullptr;
  if (FAILED(CWmvEncoder::CreateInstance(&object))) return E_NOINTERFACE;
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

template <typename Interface>
bool Is(REFIID iid) {
  return iid == platform::IidOf<Interface>();
}

}  // namespace

HRESULT CreateEngineComposite(REFIID iid, void** out, const EncodeParts& parts) {
  if (!out) return E_POINTER;
  *out = nullptr;
  HRESULT hr = E_NOINTERFACE;
  // A request for plain IUnknown gets the HEVC/AAC MP4 encoder, still queried as IUnknown. The
  // match is exact, so an ID absent from this chain keeps E_NOINTERFACE.
  if (Is<ITeskHevcAacMp4Encoder>(iid) || Is<IUnknown>(iid))
    hr = Make<CHevcAacMp4Encoder, ITeskHevcAacMp4Encoder>(iid, out, parts);
  else if (Is<ITeskHevcAacMptsEncoder>(iid))
    hr = Make<CHevcAacMptsEncoder, ITeskHevcAacMptsEncoder>(iid, out, parts);
  else if (Is<ITeskAvcAacMp4Encoder>(iid))
    hr = Make<CAvcAacMp4Encoder, ITeskAvcAacMp4Encoder>(iid, out, parts);
  else if (Is<ITeskAvcAacMptsEncoder>(iid))
    hr = Make<CAvcAacMptsEncoder, ITeskAvcAacMptsEncoder>(iid, out, parts);
  else if (Is<ITeskAv1AacMp4Encoder>(iid))
    hr = Make<CAv1AacMp4Encoder, ITeskAv1AacMp4Encoder>(iid, out, parts);
  else if (Is<ITeskM2vAacMptsEncoder>(iid))
    hr = Make<CM2vAacMptsEncoder, ITeskM2vAacMptsEncoder>(iid, out, parts);
  else if (Is<ITeskM2vMpaM2psEncoder>(iid))
    hr = Make<CM2vMpaM2psEncoder, ITeskM2vMpaM2psEncoder>(iid, out, parts);
  else if (Is<ITeskVp9OpusWebmEncoder>(iid))
    hr = Make<CVp9OpusWebmEncoder, ITeskVp9OpusWebmEncoder>(iid, out, parts);
  else if (Is<ITeskMJpegPcmAviEncoder>(iid))
    hr = Make<CMJpegPcmAviEncoder, ITeskMJpegPcmAviEncoder>(iid, out, parts);
  else if (Is<ITeskVfwPcmAviEncoder>(iid))
    hr = Make<CVfwPcmAviEncoder, ITeskVfwPcmAviEncoder>(iid, out, parts);
  else if (Is<ITeskWmvEncoder>(iid))
    hr = MakeWmv(iid, out);
  else if (Is<ITeskAacM4aEncoder>(iid))
    hr = Make<CAacM4aEncoder, ITeskAacM4aEncoder>(iid, out, parts);
  else if (Is<ITeskPcmWaveEncoder>(iid))
    hr = Make<CPcmWaveEncoder, ITeskPcmWaveEncoder>(iid, out, parts);
  else if (Is<ITeskSequenceStillEncoder>(iid))
    hr = Make<CSequenceStillEncoder, ITeskSequenceStillEncoder>(iid, out);
  // Keeps the output null on every failure, whatever a failed query left in it.
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT CreateEngineObject(REFIID iid, void** out) { return CreateEngineComposite(iid, out, EngineEncodeParts()); }
