#pragma once
// How many rows of a frame's first plane lie before its chroma planes: a
// texture may hold more rows than its picture shows (a decoder's 1088 for a
// 1080-line picture), and its chroma rows follow all of them.

#include "RovaVideoFrame.h"

// height for a frame that keeps no rows beyond its picture.
INT StoredRows(IRovaVideoFrame* frame, INT height);

// The FourCC whose layout the frame's storage holds: a texture keeps "AR10"
// as Direct3D's red-low R10G10B10A2 (the layout of "AB10") and "BGR3" in a
// 32-bit container ("BGR4"). fourCC itself for every other frame.
UINT StoredFourCC(IRovaVideoFrame* frame, UINT fourCC);
