#include "cli/ReadOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

const std::vector<TOptionSpec>& ReadOptionSpecs() {
  static const std::vector<TOptionSpec> specs = {
      {"format", true},     {"channels", true},       {"channel", true},
      {"skip-bytes", true}, {"column", true},         {"skip-lines", true},
      {"delimiter", true},  {"decimal-comma", false}, {"scale", true},
  };
  return specs;
}

std::vector<TOptionSpec> WithReadOptions(std::vector<TOptionSpec> specs) {
  const std::vector<TOptionSpec>& read = ReadOptionSpecs();
  specs.insert(specs.end(), read.begin(), read.end());
  return specs;
}

const char* const READ_OPTIONS_HELP =
    "\n"
    "How FILE is read (default: by its content and name):\n"
    "  --format F         text, or raw samples: u8, s8, s16le, s16be, s24le, s24be,\n"
    "                     s32le, s32be, f32le, f32be, f64le, f64be\n"
    "  --channels N       raw samples: N interleaved channels (default 1)\n"
    "  --channel K|mean   raw samples and sound files: channel K, from 1, or the\n"
    "                     mean of all (default 1)\n"
    "  --skip-bytes N     raw samples: skip a header of N bytes\n"
    "  --column K|NAME    text: the column K, from 1, or the one NAME heads\n"
    "  --skip-lines N     text: skip N lines (a header after them is found)\n"
    "  --delimiter C      text: the separator, one character, tab or blanks\n"
    "                     (default: tab, ';', ',' or blanks, as the text has it)\n"
    "  --decimal-comma    text: a comma is the decimal mark\n"
    "  --scale X          text: samples are the numbers times X, rounded\n";

namespace {

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TSignalLayout ReadLayout(const TCommandLine& line) {
  TSignalLayout layout;
  if (line.Has("format")) {
    const std::string name = line.Text("format", "");
    if (name == "auto" || !SampleFormatFromName(name, layout.Format)) {
      std::string names = "text";
      for (const TSampleFormat format : RawSampleFormats())
        names += std::string(", ") + SampleFormatName(format);
      throw TUsageError("--format takes " + names + ", not '" + QuotedForMessage(name) + "'");
    }
  }
  const bool raw = SampleFormatBytes(layout.Format) > 0;
  layout.Channels = static_cast<size_t>(line.Integer("channels", 1, 4096, 1));
  layout.SkipBytes = line.Integer("skip-bytes", 0, UINT64_MAX, 0);
  if (line.Has("channel")) {
    const std::string channel = line.Text("channel", "");
    if (channel == "mean") {
      layout.MeanOfChannels = true;
    } else if (AllDigits(channel)) {
      layout.Channel = static_cast<size_t>(line.Integer("channel", 1, 4096, 1));
    } else {
      throw TUsageError("--channel takes a channel from 1 or mean, not '" + QuotedForMessage(channel) + "'");
    }
  }
  if (line.Has("column")) {
    const std::string column = line.Text("column", "");
    if (column.empty()) throw TUsageError("--column takes a column from 1 or a name, not ''");
    if (AllDigits(column)) {
      layout.Column = static_cast<size_t>(line.Integer("column", 1, 1u << 20, 1));
    } else {
      layout.ColumnName = column;
    }
  }
  layout.SkipLines = static_cast<size_t>(line.Integer("skip-lines", 0, UINT32_MAX, 0));
  if (line.Has("delimiter")) {
    const std::string delimiter = line.Text("delimiter", "");
    if (delimiter == "tab" || delimiter == "\\t" || delimiter == "\t") {
      layout.Separator = '\t';
    } else if (delimiter == "blanks" || delimiter == " ") {
      layout.Separator = TSignalLayout::Blanks;
    } else if (delimiter.size() == 1 && delimiter[0] != '\r' && delimiter[0] != '\n' &&
               delimiter[0] != '\0' && delimiter[0] != '"') {
      layout.Separator = delimiter[0];
    } else {
      throw TUsageError("--delimiter takes one character, tab or blanks, not '" +
                        QuotedForMessage(delimiter) + "'");
    }
  }
  layout.DecimalComma = line.Has("decimal-comma");
  if (line.Has("scale")) {
    const std::string text = line.Text("scale", "");
    double scale = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(scale))
      throw TUsageError("--scale takes a number, not '" + QuotedForMessage(text) + "'");
    layout.Scale = scale;
  }
  layout.Delimited = layout.HasTextSettings();

  // Options that cannot hold together.
  const char* textOption = line.Has("column")          ? "--column"
                           : line.Has("skip-lines")    ? "--skip-lines"
                           : line.Has("delimiter")     ? "--delimiter"
                           : line.Has("decimal-comma") ? "--decimal-comma"
                           : line.Has("scale")         ? "--scale"
                                                       : nullptr;
  const char* rawOption = line.Has("channels")     ? "--channels"
                          : line.Has("skip-bytes") ? "--skip-bytes"
                                                   : nullptr;
  const std::string format = line.Text("format", "");
  if (textOption && raw) throw TUsageError(std::string(textOption) + " reads text, not --format " + format);
  if (textOption && rawOption)
    throw TUsageError(std::string(textOption) + " reads text and " + rawOption +
                      " raw samples: give one or the other");
  if (rawOption && layout.Format == TSampleFormat::Text)
    throw TUsageError(std::string(rawOption) + " reads raw samples, not --format text");
  if (line.Has("channel") && (textOption || layout.Format == TSampleFormat::Text))
    throw TUsageError("--channel reads raw samples or a sound file, not text");
  if (layout.DecimalComma && layout.Separator == ',')
    throw TUsageError(
        "--decimal-comma and --delimiter , cannot both hold: a comma would part cells and numbers");
  if ((raw || rawOption) && layout.Channel > layout.Channels) {
    throw TUsageError("--channel " + std::to_string(layout.Channel) + " is beyond the " +
                      std::to_string(layout.Channels) + (layout.Channels == 1 ? " channel" : " channels") +
                      " of --channels");
  }
  return layout;
}
