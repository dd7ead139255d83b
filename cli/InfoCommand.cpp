#include "cli/InfoCommand.h"

#include <cstdio>

#include "analysis/FilterResponse.h"
#include "cli/ReadOptions.h"
#include "signalfile/SignalFile.h"

std::string InfoHelp() {
  return std::string(
             "Usage: sigmetra info [--json] FILE\n"
             "Prints what FILE is, one \"key value\" line each: kind (text, delimited\n"
             "text, raw or sound), format (text, the raw format, or the sound format as\n"
             "libsndfile names it), rate (a sound file's; text and raw samples take\n"
             "SigmetraView's " +
             std::to_string(static_cast<int>(SAMPLE_RATE_HZ)) +
             " Hz), rate-source (file or SigmetraView), channels, samples\n"
             "(a sound file's header says; text is read and counted up to where its\n"
             "reading stops) and duration in seconds at that rate. A sound file's\n"
             "header alone is read.\n"
             "\n"
             "  --json             print one JSON object\n") +
         READ_OPTIONS_HELP;
}

namespace {

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

bool InfoReport(const TCommandLine& line, std::string& text, std::vector<std::string>& warnings,
                std::string& error, bool& usage) {
  const TSignalLayout layout = ReadLayout(line);
  const std::string& name = line.File();
  if (name == "-") {
    usage = true;
    error = "sigmetra info reads a named FILE, not standard input";
    return false;
  }
  const TSignalFileInfo info = InspectSignalFile(name, layout);
  if (!info.Error.empty()) {
    usage = info.LayoutMismatch;
    error = (info.LayoutMismatch ? QuotedForMessage(name) + ": "
                                 : "cannot read " + QuotedForMessage(name) + ": ") +
            info.Error;
    return false;
  }
  warnings.assign(info.Notes.begin(), info.Notes.end());
  const bool fromFile = info.SampleRate > 0;
  const double rate = fromFile ? info.SampleRate : SAMPLE_RATE_HZ;
  const double duration = static_cast<double>(info.Samples) / rate;
  if (line.Has("json")) {
    text = "{\"kind\": " + JsonString(info.Kind) + ", \"format\": " + JsonString(info.Format) +
           ", \"rate\": " + Number(rate) +
           ", \"rate_source\": " + (fromFile ? "\"file\"" : "\"SigmetraView\"") +
           ", \"channels\": " + std::to_string(info.Channels) +
           ", \"samples\": " + std::to_string(info.Samples) + ", \"duration\": " + Number(duration) + "}\n";
  } else {
    text = "kind " + info.Kind + "\nformat " + info.Format + "\nrate " + Number(rate) + "\nrate-source " +
           (fromFile ? "file" : "SigmetraView") + "\nchannels " + std::to_string(info.Channels) +
           "\nsamples " + std::to_string(info.Samples) + "\nduration " + Number(duration) + "\n";
  }
  return true;
}
