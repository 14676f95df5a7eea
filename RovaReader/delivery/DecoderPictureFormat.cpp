/*
 * Settles which FourCC a request means, and blacks out a frame by cloning the decoder's format,
 * putting the requested FourCC on the clone, reformatting the frame with it and then filling it.
 */
#include "RovaReader/delivery/DecoderPictureFormat.h"

#include "platform/com/ComPtr.h"

UINT ResolveDecoderFourCC(IMCLLVideoDecoder* decoder, UINT fourCC) {
  if (fourCC != 0) return fourCC;
  platform::ComPtr<IRovaVideoInfo> info;
  if (SUCCEEDED(decoder->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return info->GetFourCC();
  // Still 0 here, when the decoder gives no video info.
  return fourCC;
}

HRESULT FillBlackPicture(IMCLLVideoDecoder* decoder, IRovaVideoFrameFiller* filler, UINT fourCC,
                         IRovaVideoFrame* destination) {
  platform::ComPtr<IRovaVideoInfo> own;
  platform::ComPtr<IRovaVideoInfo> black;
  HRESULT hr = decoder->GetVideoInfo(own.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = own->Clone(black.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A FourCC outside the table is kept all the same: it is the one asked for.
  (void)black->SetFourCC(fourCC);
  // Reformatting needs IRovaVideoFrame2; a destination without it fails before anything is
  // painted.
  const auto reformat = platform::QueryAs<IRovaVideoFrame2>(destination);
  if (!reformat) return E_FAIL;
  hr = reformat->ChangeFormat(black.Get());
  return SUCCEEDED(hr) ? filler->FillFrame(destination, nullptr) : hr;
}
