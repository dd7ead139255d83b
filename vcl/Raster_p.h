#pragma once
// Private to the layer: the canvas's fills and lines, written into an image
// of 32-bit pixels at its device pixel ratio (the pixel rules are those of
// vcl/Graphics.h).

#include <QImage>

#include "vcl/Types.h"

namespace vcl {

// Fills a rectangle in logical pixels (right column and bottom row
// excluded): every device pixel it covers, clipped to the image.
void FillPixels(QImage& image, long long left, long long top, long long right, long long bottom, QRgb rgb);

// One solid line from a to b without b, with a pen of penWidth logical
// pixels. Above a ratio of 1 a slanted line is stepped in device pixels.
void DrawLine(QImage& image, TPoint a, TPoint b, int penWidth, QRgb rgb);

}  // namespace vcl
