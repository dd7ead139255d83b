/*
 * Turns a parsed text into a number or an EConvertError that quotes the text; the String overloads
 * parse first and then take the same path, so both forms fail alike.
 */
#include "gui/Resolution.h"

#include <string>

std::int32_t ResolutionInteger(const TResolutionText& read) {
  if (!read.IsInteger) throw EConvertError("'" + read.Text + "' is not a valid integer value");
  return read.Value;
}

std::int32_t ResolutionInteger(const String& text) { return ResolutionInteger(TResolutionText::Read(text)); }

std::uint16_t ResolutionOf(const TResolutionText& read) {
  if (!read.IsResolution())
    throw EConvertError("'" + read.Text + "' is not a resolution from 1 to " +
                        std::to_string(MAX_RESOLUTION) + " samples per pixel");
  // The check above keeps Resolution()'s 0 for "none" from coming out here.
  return read.Resolution();
}

std::uint16_t ResolutionOf(const String& text) { return ResolutionOf(TResolutionText::Read(text)); }
