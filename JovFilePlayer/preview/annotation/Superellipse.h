#pragma once
// The outline |x/a|^n + |y/b|^n = 1 around a centre, sampled every 0.01 in
// four arcs split where the slope is ±1: right (top to bottom), bottom
// (right to left), left (bottom to top), top (left to right), then the
// first point again. n = 30 gives a rectangle with slightly rounded
// corners, n = 2 an ellipse.

#include "JovFilePlayer/preview/annotation/AnnoTypes.h"

// Nothing for a = b = 0; with only one semi-axis 0 the shape is a segment,
// outlined there and back.
AnnoPoints SuperellipseOutline(AnnoPoint centre, double a, double b, double n);
