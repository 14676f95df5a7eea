// The slot of every method of the server's interfaces. The encode exporter
// is built apart and calls these slots by number, so a method that moves
// breaks it although every caller still compiles.

#include <gtest/gtest.h>

#include <vector>

#include "TeskRemuxer.h"
#include "support/InterfaceLayout.h"

namespace {

// Lists the methods of each interface from member pointers, in the order their slots must have,
// and hands all the lists to one check. SLOT pairs the method's own spelling with its address, so
// the name reported cannot drift from the method looked at. A method that is renamed or removed
// stops the build here. No slot number is written down: the position within the list is the
// expectation.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)
// COM gives every interface these three methods first, in this order, so the first method of its
// own has slot 3: for the engine, SetStatusCallback is 3, GetDuration 4 and Start 5.
#define UNKNOWN(Interface) SLOT(Interface, QueryInterface), SLOT(Interface, AddRef), SLOT(Interface, Release)

TEST(RemuxerInterfaceLayout, EveryMethodSitsInItsSlot) {
  using E = ITeskFileRemuxerEngine;
  using M = ITeskMp4FileRemuxer;
  using T = ITeskMptsFileRemuxer;
  using P = ITeskMptsFilePartialCopier;
  using G = ITeskGenericFileCopier;
  // The order inside each row matters, the order of the rows does not. Sorting a row or putting a
  // new method in its middle changes what is expected of every method after it.
  const std::vector<InterfaceSlots> interfaces = {
      {"ITeskFileRemuxerEngine",
       {UNKNOWN(E), SLOT(E, SetStatusCallback), SLOT(E, GetDuration), SLOT(E, Start), SLOT(E, Pause), SLOT(E, Resume),
        SLOT(E, Stop), SLOT(E, SetSplitSize), SLOT(E, GetState), SLOT(E, GetResultOutputFileCount),
        SLOT(E, GetResultOutputFilePath)}},
      {"ITeskMp4FileRemuxer",
       {UNKNOWN(M), SLOT(M, SetLogger), SLOT(M, SetSourceFile), SLOT(M, SetOutputParam), SLOT(M, SetInOutMargin),
        SLOT(M, PrepareFileRemux)}},
      {"ITeskMptsFileRemuxer",
       {UNKNOWN(T), SLOT(T, SetLogger), SLOT(T, SetSourceFile), SLOT(T, SetOutputParam), SLOT(T, SetInOutMargin),
        SLOT(T, PrepareFileRemux)}},
      {"ITeskMp4FileRemuxer2", {UNKNOWN(ITeskMp4FileRemuxer2), SLOT(ITeskMp4FileRemuxer2, SetAudioLevel)}},
      {"ITeskMp4FileRemuxer3", {UNKNOWN(ITeskMp4FileRemuxer3), SLOT(ITeskMp4FileRemuxer3, SetAudioChannelMapping)}},
      {"ITeskMp4FileRemuxer4",
       {UNKNOWN(ITeskMp4FileRemuxer4), SLOT(ITeskMp4FileRemuxer4, SetIgnoreVideo),
        SLOT(ITeskMp4FileRemuxer4, SetIgnoreAudio)}},
      {"ITeskMp4FileRemuxer5", {UNKNOWN(ITeskMp4FileRemuxer5), SLOT(ITeskMp4FileRemuxer5, SetOutputParamWithSequence)}},
      {"ITeskMptsFileRemuxer4",
       {UNKNOWN(ITeskMptsFileRemuxer4), SLOT(ITeskMptsFileRemuxer4, SetIgnoreVideo),
        SLOT(ITeskMptsFileRemuxer4, SetIgnoreAudio)}},
      {"ITeskMptsFilePartialCopier",
       {UNKNOWN(P), SLOT(P, SetLogger), SLOT(P, SetSourceFile), SLOT(P, SetOutputParam), SLOT(P, SetInOutMargin),
        SLOT(P, PrepareFileCopy)}},
      {"ITeskGenericFileCopier",
       {UNKNOWN(G), SLOT(G, SetLogger), SLOT(G, SetSourceFile), SLOT(G, SetOutputParam), SLOT(G, PrepareFileCopy)}},
      {"ITeskGenericFileCopier2",
       {UNKNOWN(ITeskGenericFileCopier2), SLOT(ITeskGenericFileCopier2, SetOutputParamWithSequence)}},
  };
  ExpectSlotsInOrder(interfaces);
}

}  // namespace
