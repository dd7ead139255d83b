#pragma once
// How the content of a signal file is laid out, when it is not what the
// reader tells by itself: delimited text (a column of a table), raw
// samples of any common format and interleaving, one channel (or the mean)
// of a sound file. The default layout reads every file as ReadSignalFile
// always has.
//
// Delimited text: lines end as in the plain text reading (CR, LF, CR LF;
// the text ends at a NUL). The first SkipLines lines are skipped. The cells
// of a line are split at the separator: one character exactly as `cut`
// splits (a comma, a semicolon, a tab), or blanks, where cells are parted
// by runs of spaces and tabs and blanks before the first cell are ignored.
// The separator, unless given, is the first of tab, semicolon, comma (not
// with a decimal comma) that the first line after the skipped ones holds,
// else blanks. The header is the first line after the skipped ones when
// that line's cell of the column is not a number, or always when the
// column is chosen by name; the samples start on the line after it. A cell
// is a number when, blanks around it and one pair of double quotes aside,
// it is an optional sign, digits with an optional decimal mark (a point, or
// a comma with DecimalComma) and an optional exponent (`1.5`, `-2e3`,
// `.5`); its sample is the value times Scale rounded to the nearest
// integer (halves away from zero) and clipped to the 16-bit range. The
// first line whose cell is missing or not a number ends the reading, as an
// invalid line ends a plain text reading.
//
// Raw samples: after SkipBytes bytes of header, frames of Channels samples
// of Format, side by side; the samples are channel Channel of each frame,
// or the mean of the channels. 8-bit samples are scaled to 16 bits (times
// 256, u8 centred at 128 first), wider integers keep their top 16 bits,
// floating-point samples are scaled from full scale -1 to 1 (FromFullScale);
// a cut last frame is ignored.
//
// Qt-free: standard library and the run-time pieces only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vcl/SysUtils.h"

enum class TSampleFormat : int {
  Auto,  // by content, then name: a sound file, raw s16le for a .raw or .pcm name, else text
  Text,  // text, whatever the content and the name
  U8,
  S8,
  S16LE,
  S16BE,
  S24LE,
  S24BE,
  S32LE,
  S32BE,
  F32LE,
  F32BE,
  F64LE,
  F64BE,
};

// The names the command line takes ("auto" for Auto, "text", "u8", "s16le" ...).
const char* SampleFormatName(TSampleFormat format) noexcept;
// The format named name; false when none is.
bool SampleFormatFromName(const String& name, TSampleFormat& format) noexcept;
// The bytes of one raw sample of format; 0 for Auto and Text.
size_t SampleFormatBytes(TSampleFormat format) noexcept;
// Every raw format, in the order of TSampleFormat.
std::vector<TSampleFormat> RawSampleFormats();

struct TSignalLayout {
  // Blanks as a separator: runs of spaces and tabs.
  static constexpr char Blanks = ' ';

  TSampleFormat Format = TSampleFormat::Auto;

  // Text is read as delimited cells when Delimited is set (the command
  // line sets it with any of the options below); else by the plain rules,
  // one integer a line.
  bool Delimited = false;
  char Separator = 0;  // 0: detected; Blanks; else the character
  size_t SkipLines = 0;
  size_t Column = 0;  // from 1; 0: by ColumnName, or the first when none is named
  String ColumnName;  // the header's cell naming the column (with Column 0)
  bool DecimalComma = false;
  double Scale = 1.0;

  // Raw samples.
  size_t Channels = 1;
  std::uint64_t SkipBytes = 0;

  // Raw samples and sound files: the channel read, from 1 (0: the first),
  // or the mean of all channels.
  size_t Channel = 0;
  bool MeanOfChannels = false;

  // Whether the layout says anything about text, raw samples or channels.
  bool HasTextSettings() const noexcept {
    return Delimited || Separator != 0 || SkipLines != 0 || Column != 0 || !ColumnName.empty() ||
           DecimalComma || Scale != 1.0;
  }
  bool HasRawSettings() const noexcept { return Channels != 1 || SkipBytes != 0; }
  bool HasChannelSettings() const noexcept { return Channel > 1 || MeanOfChannels; }
};

// What the start of delimited text says about its layout: the separator,
// the header and the column, as a reading with layout finds them.
struct TDelimitedPlan {
  char Separator = TSignalLayout::Blanks;  // as found or given
  size_t Column = 0;                       // from 1
  bool HasHeader = false;
  std::uint64_t HeaderLine = 0;     // from 1, when HasHeader
  std::vector<String> ColumnNames;  // the header's cells (none without a header)
  size_t Columns = 0;               // the cells of the first line after the skipped ones
  std::uint64_t LinesBefore = 0;    // the lines before the first sample's line
  std::uint64_t DataStart = 0;      // the byte where the first sample's line begins
  String Error;                     // why the layout does not fit the text; empty when it does
};
