#pragma once
// A frame buffer over a picture a decoder lent (McPictureLoan): it reads the
// decoder's memory until anything may write, then copies the bytes into
// memory of its own and lets the loan go.

#include "RovaBuffer.h"
#include "platform/codecsdk/VideoDecoder.h"

// Takes over the loan's hold, also when it fails.
[[nodiscard]] HRESULT CreateLentPictureBuffer(IRovaBuffer** out, const platform::codecsdk::McPictureLoan& loan,
                                              IRovaLogger* logger);
