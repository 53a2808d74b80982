// The progress bar: its step counts, its geometry and its painter, in one
// place for the jobs that step it, the window that shows it, and the tests
// and benchmarks that draw a window like the program's.
#pragma once

#include "platform/api.h"

// A full bar is 296 steps, one pixel each.
constexpr int kBarSteps = 296;
// A job steps the bar every (input length / 302) units. 302 is a little more
// than kBarSteps, so the bar is full a little before the input ends and the
// last few units never push it past its end.
constexpr int kBarDivisor = 302;
// The bar starts this many pixels inside the client area: 1 for the black
// frame, 1 of white between the frame and the bar.
constexpr int kBarInset = 2;

// The main window's outer size (frame, caption and menu bar included), fixed:
// its client area holds the frame and a full bar.
constexpr int kWindowWidth = 301;
constexpr int kWindowHeight = 94;

// Paints the client area of `hwnd` in its WM_PAINT: a black frame round it
// and `steps` pixels of bar from kBarInset in; 0 paints no bar.
void PaintProgressBar(HWND hwnd, int steps);
