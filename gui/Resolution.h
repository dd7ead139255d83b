#pragma once
// The time resolution: samples per pixel column, the count that every trace
// column passes to Measure. The resolution box holds it as text; this is the
// one place that reads that text as a resolution. Each caller keeps its own
// answer to a text that is none: the box replaces it, the redraw beeps, the
// graph's input does nothing.

#include <cstdint>

#include "engine/MeasureSignal.h"  // MAX_RESOLUTION
#include "vcl/SysUtils.h"

// The resolution box's text as StrToInt reads it.
struct TResolutionText {
  String Text;             // as the box held it
  bool IsInteger = false;  // the text is an integer of StrToInt's syntax
  std::int32_t Value = 0;  // its value, when it is one

  static TResolutionText Read(const String& text) {
    TResolutionText read;
    read.Text = text;
    read.IsInteger = TryStrToInt(text.data(), text.data() + text.size(), read.Value);
    return read;
  }
  // The value is a resolution: an integer from 1 to MAX_RESOLUTION.
  bool IsResolution() const { return IsInteger && Value >= 1 && Value <= MAX_RESOLUTION; }
  // The resolution, 0 when the text holds none.
  std::uint16_t Resolution() const { return IsResolution() ? static_cast<std::uint16_t>(Value) : 0; }
};

// For the redraw, which answers a failure with its beep: the integer of the
// text, raising EConvertError as StrToInt does for a text that is no integer
// (the axis labels take any integer) ...
std::int32_t ResolutionInteger(const TResolutionText& read);
std::int32_t ResolutionInteger(const String& text);
// ... and the resolution of the text, raising EConvertError also for an
// integer outside 1 to MAX_RESOLUTION (a trace never passes one to Measure).
std::uint16_t ResolutionOf(const TResolutionText& read);
std::uint16_t ResolutionOf(const String& text);
