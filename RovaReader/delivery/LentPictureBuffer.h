#pragma once
// System-memory frames over a picture a decoder lent (McPictureLoan): the
// frame reads the decoder's memory until anything may write, then its buffer
// copies the bytes into memory of its own and lets the loan go. The frame's
// own buffer is kept aside meanwhile, for that copy and for the frame to
// take back before it is written into again, so that a frame used over and
// over allocates nothing.

#include "RovaVideoFrame.h"
#include "platform/codecsdk/VideoDecoder.h"

// The frame takes the loan's picture; its buffer is kept aside. Takes over
// the loan's hold, also when it fails.
[[nodiscard]] HRESULT LendToFrame(IRovaSystemMemoryVideoFrame* frame, const platform::codecsdk::McPictureLoan& loan,
                                  IRovaLogger* logger);

// A frame over a lent picture gets its own buffer back (or the copy the lent
// one made) and lets the loan go; any other frame stays as it is.
void TakeBackOwnBuffer(IRovaSystemMemoryVideoFrame* frame);
