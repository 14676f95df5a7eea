// The slot of every method of the engine's encoder and multiplexer
// contracts. Back ends, multiplexers and the exporter are built apart and
// call these slots by number, so a method that moves breaks them although
// every caller still compiles.

#include <gtest/gtest.h>

#include <vector>

#include "TeskMultiplexer.h"
#include "TeskVideoEncoder.h"
#include "support/InterfaceLayout.h"

namespace {

#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

TEST(EngineInterfaceLayout, EveryMethodSitsInItsSlot) {
  using V = ITeskVideoEncoder;
  using M = ITeskMultiplexer;
  const std::vector<InterfaceSlots> interfaces = {
      {"ITeskVideoEncoder",
       {SLOT(V, QueryInterface), SLOT(V, AddRef), SLOT(V, Release), SLOT(V, SetMultiplexer), SLOT(V, GetCodecType),
        SLOT(V, GetVideoInfo), SLOT(V, GetBitrate), SLOT(V, Open), SLOT(V, SetVideoFrame), SLOT(V, Flush),
        SLOT(V, Close), SLOT(V, Reopen)}},
      {"ITeskMultiplexer",
       {SLOT(M, QueryInterface), SLOT(M, AddRef), SLOT(M, Release), SLOT(M, Open), SLOT(M, SetVideoEsBuffer),
        SLOT(M, SetAudioEsBuffer), SLOT(M, Close), SLOT(M, ResetForSplit), SLOT(M, GetMuxErrorStatus),
        SLOT(M, GetCurrentOutputFileSize), SLOT(M, GetCurrentOutputDurationSec), SLOT(M, GetCurrentOutputFilePath),
        SLOT(M, GetResultOutputFileCount), SLOT(M, GetResultOutputFilePath), SLOT(M, Abandon)}},
      {"ITeskMultiplexer2",
       {SLOT(ITeskMultiplexer2, QueryInterface), SLOT(ITeskMultiplexer2, AddRef), SLOT(ITeskMultiplexer2, Release),
        SLOT(ITeskMultiplexer2, GetOutputSizeRatio)}},
      {"ITeskMultiplexer3",
       {SLOT(ITeskMultiplexer3, QueryInterface), SLOT(ITeskMultiplexer3, AddRef), SLOT(ITeskMultiplexer3, Release),
        SLOT(ITeskMultiplexer3, SetVideoEsBuffer)}},
      {"ITeskMultiplexer4",
       {SLOT(ITeskMultiplexer4, QueryInterface), SLOT(ITeskMultiplexer4, AddRef), SLOT(ITeskMultiplexer4, Release),
        SLOT(ITeskMultiplexer4, CloseWithProgress), SLOT(ITeskMultiplexer4, GetWorkFolderPath)}},
  };
  ExpectSlotsInOrder(interfaces);
}

}  // namespace
