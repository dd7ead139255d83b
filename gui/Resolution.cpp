/*
 * Turns resolution text into numbers through TResolutionText::Read, throwing EConvertError with
 * the text quoted; "0" passes ResolutionInteger but fails ResolutionOf, which also checks the
 * range.
 */
#include "gui/Resolution.h"

#include <string>

std::int32_t ResolutionInteger(const String& text) {
  const TResolutionText read = TResolutionText::Read(text);
  if (!read.IsInteger) throw EConvertError("'" + text + "' is not a valid integer value");
  return read.Value;
}

std::uint16_t ResolutionOf(const String& text) {
  const TResolutionText read = TResolutionText::Read(text);
  if (!read.IsResolution())
    throw EConvertError("'" + text + "' is not a resolution from 1 to " + std::to_string(MAX_RESOLUTION) +
                        " samples per pixel");
  return read.Resolution();
}
