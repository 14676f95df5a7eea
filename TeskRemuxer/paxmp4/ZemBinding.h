#pragma once
// The multiplexer library's exports as the remux engine calls them: a table
// of function pointers bound once per process from ZemMuxer.so in the
// program folder (by its absolute path, never through the loader's search),
// and replaceable by a table of the caller's own in tests.

#include "TeskLogger.h"
#include "ZemMuxer.h"

struct RemuxZemApi {
  decltype(&ZemMuxerOpen) open = nullptr;
  decltype(&ZemMuxerAddVideoStream) addVideo = nullptr;
  decltype(&ZemMuxerAddAudioStream) addAudio = nullptr;
  decltype(&ZemMuxerStart) start = nullptr;
  decltype(&ZemMuxerPutVideoData) putVideo = nullptr;
  decltype(&ZemMuxerPutAudioData) putAudio = nullptr;
  decltype(&ZemMuxerFlush) flush = nullptr;
  decltype(&ZemMuxerClose) close = nullptr;
};

// The process's binding, made on the first call; the library stays loaded.
// TESK_REMUX_E_LIBRARY_NOT_FOUND, logged, when the library or one of its
// exports is missing (a later call tries again).
HRESULT BindRemuxZem(ITeskLogger* logger, const RemuxZemApi** out);
