/*
 * Creates the buffer object with its size passed to the constructor.
 */
#include "YolFileBrowser/CByteBuffer.h"

HRESULT CreateByteBuffer(IByteBuffer** out, ULONG size) {
  return platform::CreateComObject<CByteBuffer>(out, platform::NoInit{}, size);
}
