/*
 * Runs the sigmetra program: picks a command by the first argument, parses the rest against that
 * command's options and calls its Run function, which measures and writes the result. Results go
 * through one TOutput, messages through one TReporter, whose calls also yield the exit status. The
 * columns command holds the whole signal in memory; stats, find and spectrum receive it in pieces
 * through StreamSignal and know its length only at the end, so they test for an empty range after
 * reading. RunSigmetra turns exceptions into reports and flushes the output last.
 */
#include "cli/Commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/ExcursionSearch.h"
#include "analysis/FilterResponse.h"
#include "analysis/Spectrum.h"
#include "analysis/StreamedExcursions.h"
#include "analysis/StreamedSpectrum.h"
#include "analysis/StreamedStatistics.h"
#include "analysis/TraceColumns.h"
#include "analysis/TraceStatistics.h"
#include "cli/CommandLine.h"
#include "cli/InfoCommand.h"
#include "cli/ReadOptions.h"
#include "cli/SignalInput.h"
#include "cli/StreamSeams_p.h"
#include "engine/MeasureSignal.h"
#include "signal/LoadedSignal.h"
#include "vcl/SysUtils.h"

namespace Seams {
// Returns a reference, so a caller can assign another piece size. While the value is 0, the
// function of the same name further down uses the reader's default.
std::size_t& StreamedPieceSamples() {
  static std::size_t samples = 0;
  return samples;
}
}  // namespace Seams

namespace {

// The exit statuses promised here come from the calls on TReporter: Usage and EmptyRange return 2,
// WriteFailed and read errors 1. A change there has to be repeated in this text.
const char* const GENERAL_HELP =
    "Usage: sigmetra COMMAND [OPTION]... [FILE]\n"
    "Measures a signal file as SigmetraView does: text of one integer sample per\n"
    "line, a sound file that libsndfile reads (told by its content), or raw\n"
    "signed 16-bit little-endian samples (a name ending in .raw or .pcm).\n"
    "\n"
    "Commands:\n"
    "  columns   the columns a trace draws, one per line: first-sample, Min, Max\n"
    "  stats     exact statistics of the samples of a range\n"
    "  find      the runs of samples whose values lie outside a band\n"
    "  response  the magnitude response of filter Type A or Type B\n"
    "  spectrum  the power spectrum of the samples of a range, in dB\n"
    "  info      what FILE is: its kind, format, rate, channels and samples\n"
    "\n"
    "  --help     show this help (sigmetra COMMAND --help: that command's)\n"
    "  --version  show the version\n"
    "\n"
    "FILE - reads standard input (text or a sound file). Exit status: 0 done,\n"
    "1 a file that cannot be read whole or an output that cannot be written,\n"
    "2 bad usage or an empty range. Options such as --format and --column say\n"
    "how FILE is read (sigmetra columns --help lists them).\n";

// The help of `columns`, with the largest resolution filled in.
std::string ColumnsHelp() {
  return "Usage: sigmetra columns [--filter none|A|B | --difference raw-A|raw-B|A-B]\n"
         "                        [--resolution R] [--offset K] [--count N]\n"
         "                        [--correct-delay] FILE\n"
         "Prints the columns a trace of SigmetraView draws for a view at column K,\n"
         "one line per column: first-sample<TAB>Min<TAB>Max.\n"
         "\n"
         "  --filter none|A|B  the trace's filter (default none)\n"
         "  --difference D     a difference trace of the View menu instead: raw-A,\n"
         "                     raw-B or A-B\n"
         "  --resolution R     samples per column, 1 to " +
         std::to_string(MAX_RESOLUTION) +
         " (default 1)\n"
         "  --offset K         the view's first column; its first sample K*R lies\n"
         "                     inside FILE (default 0)\n"
         "  --count N          print N columns (default: every column whose first\n"
         "                     sample lies inside FILE)\n"
         "  --correct-delay    drop the first d columns, d the filter's delay, as\n"
         "                     Correct Delay does\n" +
         std::string(READ_OPTIONS_HELP);
}

// The literal is wrapped in std::string so that + can append the read options; two character
// pointers cannot be added.
const std::string STATS_HELP =
    std::string(
        "Usage: sigmetra stats [--filter none|A|B | --difference raw-A|raw-B|A-B]\n"
        "                      [--from S] [--to E] [--correct-delay] [--json] FILE\n"
        "Prints exact statistics of the samples S <= n < E of the signal through the\n"
        "filter, started empty at the first sample: samples, min and max with the\n"
        "sample of their first occurrence, peak-to-peak, mean and rms.\n"
        "\n"
        "  --filter none|A|B  the filter (default none)\n"
        "  --difference D     a difference trace instead: raw-A (x(n) - A(n+3)),\n"
        "                     raw-B (x(n) - B(n+5)) or A-B (A(n+3) - B(n+5))\n"
        "  --from S           the first sample (default 0)\n"
        "  --to E             the sample after the last (default and at most: the end)\n"
        "  --correct-delay    the value at n is the filter's output for sample n + d,\n"
        "                     d the filter's delay (sample-exact; SigmetraView's\n"
        "                     Statistics take a corrected trace's drawn columns,\n"
        "                     d*R samples on)\n"
        "  --json             print one JSON object\n") +
    READ_OPTIONS_HELP;

const std::string FIND_HELP =
    "Usage: sigmetra find [--filter none|A|B | --difference raw-A|raw-B|A-B]\n"
    "                     [--below L] [--above H] [--from S] [--to E]\n"
    "                     [--correct-delay] [--max N] FILE\n"
    "Prints each run of consecutive samples S <= n < E whose values, as\n"
    "sigmetra stats measures them, lie below L or above H, one line per run:\n"
    "first<TAB>last<TAB>extreme (the run's first and last sample and its value\n"
    "farthest outside; of two as far, the lower). Exit status 0 whether or not\n"
    "a run is found.\n"
    "\n"
    "  --filter none|A|B  the filter (default none)\n"
    "  --difference D     a difference trace instead: raw-A, raw-B or A-B\n"
    "  --below L          values below L are outside\n"
    "  --above H          values above H are outside (one of the two is needed)\n"
    "  --from S           the first sample (default 0)\n"
    "  --to E             the sample after the last (default and at most: the end)\n"
    "  --correct-delay    the value at n is the filter's output for sample n + d\n"
    "  --max N            print at most N runs (default: all)\n" +
    std::string(READ_OPTIONS_HELP);

// The reference level follows from the window: a sine of amplitude A on a bin gives |X| = A N / 2,
// and the Hann window, whose mean is 1/2, halves that to A N / 4. With A = 32768 and N = 4096 this
// is 33554432, which reads 0 dB. The segment limits are spelled out in this text and again in an
// error of RunSpectrum, while the check uses the SPECTRUM_ constants, so the three change
// together.
const char* const SPECTRUM_HELP =
    "Usage: sigmetra spectrum [--filter none|A|B | --difference raw-A|raw-B|A-B]\n"
    "                         [--from S] [--to E] [--correct-delay] [--segment N]\n"
    "                         [--rate HZ] FILE\n"
    "Prints the power spectrum of the trace's values at S <= n < E by Welch's\n"
    "average: segments of N samples at S, S + N/2, S + N, ... while a whole one\n"
    "lies before E, each through a periodic Hann window, |X[k]|^2 averaged over\n"
    "them. One line per bin k = 0 ... N/2: frequency<TAB>level, the level in dB\n"
    "relative to a full-scale sine on the bin (10 log10(P / (32768 N / 4)^2)),\n"
    "-inf for no power.\n"
    "\n"
    "  --filter, --difference, --from, --to, --correct-delay  the trace and the\n"
    "                     range, as for sigmetra stats\n"
    "  --segment N        the segment length, a power of two from 256 to 65536\n"
    "                     (default 4096)\n"
    "  --rate HZ          samples per second: frequencies k * HZ / N in Hz\n"
    "                     (default a sound file's own rate; without one, k / N\n"
    "                     in cycles per sample)\n";

// The help of `response`, with the sample period filled in.
std::string ResponseHelp() {
  // The limit 1000000 and the default 64 are literals here and in RunResponse; keep them equal.
  return "Usage: sigmetra response --filter A|B [--points N]\n"
         "Prints the magnitude response of the filter from its weights: N + 1 lines\n"
         "\"f gain dB\" for f = i / (2N), i = 0 ... N, in cycles per sample (at " +
         std::to_string(SAMPLE_PERIOD_MS) + " ms\nper sample, " +
         std::to_string(std::lround(SAMPLE_RATE_HZ)) +
         " f Hz).\n"
         "\n"
         "  --filter A|B  the filter\n"
         "  --points N    the number of steps, 1 to 1000000 (default 64)\n";
}

// The program's output: written through the C library's buffer, each
// failure remembered with its cause.
class TOutput {
 public:
  // The stream is only borrowed: nothing here closes it.
  explicit TOutput(std::FILE* file) : m_File(file) {}
  bool Write(const char* text, std::size_t size) {
    // Cleared first, so that a value left by an unrelated earlier call is not taken for the cause
    // of this write's failure.
    errno = 0;
    // After the first failure nothing more is written, so the output has no gap followed by later
    // text, and the first cause is kept. A short count from fwrite is a failure too.
    if (!m_Failed && std::fwrite(text, 1, size, m_File) != size) Fail();
    return !m_Failed;
  }
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  bool Write(const char* text) { return Write(text, std::strlen(text)); }
  // Writes out what the buffer holds; false when any write failed.
  bool Finish() {
    errno = 0;
    // fwrite may only have filled the C library's buffer, so an error such as a full disk can show
    // up first in fflush. ferror adds an error the stream already carries.
    if (!m_Failed && (std::fflush(m_File) != 0 || std::ferror(m_File))) Fail();
    return !m_Failed;
  }
  // 0 when nothing failed, and also when a failure left errno unset; WriteFailed then says "write
  // error".
  int Cause() const { return m_Cause; }

 private:
  void Fail() {
    m_Failed = true;
    m_Cause = errno;
  }
  std::FILE* m_File;
  bool m_Failed = false;
  int m_Cause = 0;
};

// Where the program reports; each report is one line.
class TReporter {
 public:
  explicit TReporter(std::FILE* errors) : m_Errors(errors) {}
  // Allocates nothing: also the report of memory that ran out.
  int Fail(int status, const char* message) const noexcept {
    // The message is passed as an argument, not as the format, so a percent sign in a file name is
    // printed as it stands.
    std::fprintf(m_Errors, "sigmetra: %s\n", message);
    std::fflush(m_Errors);
    // Handing the status back lets a caller report and return in one statement. Warnings pass 0
    // and ignore the result.
    return status;
  }
  int Fail(int status, const std::string& message) const noexcept { return Fail(status, message.c_str()); }
  // Joining the message allocates, here and in the two functions below, so unlike Fail they can
  // throw std::bad_alloc.
  int Usage(const std::string& message) const { return Fail(2, message + " (see sigmetra --help)"); }
  int EmptyRange(const std::string& message) const { return Fail(2, "empty range: " + message); }
  int WriteFailed(const TOutput& output) const {
    return Fail(1, std::string("cannot write the output: ") +
                       (output.Cause() != 0 ? std::strerror(output.Cause()) : "write error"));
  }

 private:
  std::FILE* m_Errors;
};

// Lines of text built in a buffer and written a large block at a time.
class TLineBuffer {
 public:
  // There is no flush on destruction: whoever fills the buffer must call Flush after the last
  // line, or the text since the last write is lost.
  explicit TLineBuffer(TOutput& output) : m_Output(output) {}
  // Neither this nor Char checks for room. They rely on LineDone being called after each line: a
  // line then starts with fewer than 60000 bytes used, which leaves more than 5536. Three numbers
  // of at most 20 characters and three separators need 63.
  void Number(std::int64_t value) { m_End = std::to_chars(m_End, m_Text + sizeof m_Text, value).ptr; }
  void Char(char c) { *m_End++ = c; }
  // Writes the buffer when it is nearly full; false once writing failed.
  bool LineDone() { return m_End - m_Text < FLUSH_AT || Flush(); }
  bool Empty() const { return m_End == m_Text; }
  bool Flush() {
    const bool written = m_Output.Write(m_Text, static_cast<std::size_t>(m_End - m_Text));
    // Reset even after a failed write, so that further text cannot run past the end of the array.
    // The text that failed is dropped.
    m_End = m_Text;
    return written;
  }

 private:
  static constexpr std::ptrdiff_t FLUSH_AT = 60000;
  TOutput& m_Output;
  char m_Text[65536];  // room for FLUSH_AT and one line more
  char* m_End = m_Text;
};

// FILE as messages name it.
std::string InputName(const std::string& name) {
  return name == "-" ? "standard input" : QuotedForMessage(name);
}

// Reads FILE as line's read options say; false with the report made when
// it cannot be read whole. The notes of the reading are warnings; a FILE of
// more samples than a signal holds sets status 1, for the whole file is
// not measured.
bool LoadSignal(const TCommandLine& line, const std::string& name, TLoadedSignal& loaded,
                const TReporter& report, int& status) {
  const TSignalLayout layout = ReadLayout(line);
  TSignalSamples samples;
  TInputReading reading;
  if (!ReadSignalInput(name, layout, samples, reading)) {
    // A layout mismatch is a fault of the options, so it counts as bad usage with status 2; other
    // read errors give 1.
    status = reading.LayoutMismatch ? report.Usage(reading.Error) : report.Fail(1, reading.Error);
    return false;
  }
  for (const std::string& note : reading.Notes) report.Fail(0, "warning: " + note);
  // The function still returns true, so the part that was read is measured and printed, and the
  // caller passes status 1 on at the end.
  if (reading.TooManySamples) status = 1;
  // Read before the call to Adopt, because the order in which arguments are evaluated is not fixed
  // and TakeExact takes the samples out of the same object.
  const auto count = static_cast<int>(samples.Count());  // the reader stops at the 32-bit count
  try {
    loaded.Adopt(samples.TakeExact(), count, std::string());
    loaded.SetSampleRate(reading.SampleRate);
  } catch (const std::bad_alloc&) {
    status = report.Fail(1, "not enough memory for the samples of " + InputName(name));
    return false;
  }
  return true;
}

// The samples of a piece of a streamed reading.
std::size_t StreamedPieceSamples() {
  // The hook is asked on each call, so a size set between two runs applies to the next one.
  const std::size_t hook = Seams::StreamedPieceSamples();
  return hook > 0 ? hook : TSignalSamples::DefaultPieceSamples;
}

// Reads FILE as line's read options say, handing its samples to consumer
// piece by piece, in bounded memory whatever its length and with no limit
// on the samples; false with the report made when it cannot be read whole
// (what the consumer made of the pieces handed before is then to be
// dropped). The notes of the reading are warnings; a sound file's own rate
// goes to *sampleRate (0 for none) where it is asked for.
bool StreamSignal(const TCommandLine& line, const std::string& name, const TSignalPieceConsumer& consumer,
                  const TReporter& report, int& status, std::uint32_t* sampleRate = nullptr) {
  const TSignalLayout layout = ReadLayout(line);
  // Given a consumer, the sample store passes pieces on instead of keeping the signal. The
  // consumer therefore runs inside ReadSignalInput and Flush, and a std::bad_alloc it throws is
  // caught below as well.
  TSignalSamples samples(consumer, StreamedPieceSamples());
  TInputReading reading;
  try {
    if (ReadSignalInput(name, layout, samples, reading)) {
      // Hands over the last, partly filled piece. Without it the samples after the last full piece
      // would be missing from the result.
      samples.Flush();
      for (const std::string& note : reading.Notes) report.Fail(0, "warning: " + note);
      // Written on success only; after a failure the caller's variable keeps its value, as status
      // does after a success.
      if (sampleRate != nullptr) *sampleRate = reading.SampleRate;
      return true;
    }
  } catch (const std::bad_alloc&) {
    status = report.Fail(1, "not enough memory to read " + InputName(name));
    return false;
  }
  status = reading.LayoutMismatch ? report.Usage(reading.Error) : report.Fail(1, reading.Error);
  return false;
}

// The empty range from ... to - 1 of the values of FILE, which holds
// samples samples and has values for the first length of them (shift: the
// delay that takes the rest): the report of why it is empty.
int ReportEmptyRange(const TReporter& report, const std::string& name, std::uint64_t samples,
                     std::uint64_t length, std::uint16_t shift, std::uint64_t from, std::uint64_t to) {
  // The order of the tests matters: once length is known not to be 0, length - 1 below cannot
  // wrap. The callers pass to already cut to length. With 100 samples, a delay of 3 and --from 98,
  // length and to are 97, and the message reads "from 98 to 97" with values for samples 0 to 96.
  if (samples == 0) return report.EmptyRange(InputName(name) + " holds no samples");
  if (length == 0) {
    return report.EmptyRange("the " + std::to_string(samples) + " samples of " + InputName(name) +
                             " are no more than the filter's delay of " + std::to_string(shift));
  }
  return report.EmptyRange("from " + std::to_string(from) + " to " + std::to_string(to) + " (" +
                           InputName(name) + " has values for samples 0 to " + std::to_string(length - 1) +
                           ")");
}

int RunColumns(const TCommandLine& line, TOutput& output, const TReporter& report) {
  // The options and FILE are queried before anything is read, so a wrong value is reported without
  // waiting for the input.
  const TTrace trace = line.Trace();
  const auto resolution = static_cast<std::uint16_t>(line.Integer("resolution", 1, MAX_RESOLUTION, 1));
  const std::uint64_t offset = line.Integer("offset", 0, UINT32_MAX, 0);
  // The fallback 0 lies outside the accepted range and is never used as a count: without --count
  // the number of columns is computed below.
  const std::uint64_t count = line.Integer("count", 1, UINT32_MAX, 0);
  const std::string& name = line.File();

  int status = 0;
  TLoadedSignal loaded;
  if (!LoadSignal(line, name, loaded, report, status)) return status;
  if (loaded.Length() == 0) return report.EmptyRange(InputName(name) + " holds no samples");
  // The product cannot overflow: offset is below 2^32 and resolution below 2^16, so it stays below
  // 2^48.
  if (offset * resolution >= loaded.Length()) {
    return report.EmptyRange("--offset " + std::to_string(offset) + " starts at sample " +
                             std::to_string(offset * resolution) + ", past the " +
                             std::to_string(loaded.Length()) + " samples of " + InputName(name));
  }
  // The length fits, as LoadSignal's reader stops at the 32-bit count.
  const auto length = static_cast<std::int32_t>(loaded.Length());
  CMeasureSignal measure;
  CMeasureDifference difference;
  measure.SetBehavior(SOURCE_BUFFER);
  // Both sources get the same raw pointer. It belongs to loaded, which is declared earlier and so
  // outlives them and columns.
  measure.SetSignalData(length, loaded.Samples().get());
  difference.SetBehavior(SOURCE_BUFFER);
  difference.SetSignalData(length, loaded.Samples().get());
  TTraceColumns columns(measure, difference, false, trace, resolution, offset * resolution);
  // Has to come before FirstSample is asked for, since dropping the delay moves the first column
  // and with it the number of columns left in FILE.
  columns.DropDelay();
  std::uint64_t shown = count;
  // An explicit --count is taken as it stands and not compared with the end of FILE; only the
  // default needs the length.
  if (!line.Has("count")) {
    const std::uint64_t first = columns.FirstSample();
    if (first >= loaded.Length()) {
      return report.EmptyRange("the delay moves the first column to sample " + std::to_string(first) +
                               ", past the " + std::to_string(loaded.Length()) + " samples of " +
                               InputName(name));
    }
    // Rounds up, so a last column that is only partly filled counts. With 10 samples, first 0 and
    // resolution 4 this is 13 / 4 = 3, the columns at 0, 4 and 8. The test above keeps the
    // subtraction from wrapping.
    shown = (loaded.Length() - first + resolution - 1) / resolution;
  }
  TLineBuffer text(output);
  for (std::uint64_t c = 0; c < shown; ++c) {
    // Asked before Next, while it still names the column that Next is about to return.
    text.Number(static_cast<std::int64_t>(columns.FirstSample()));
    const TTraceColumn column = columns.Next();
    text.Char('\t');
    text.Number(column.Min);
    text.Char('\t');
    text.Number(column.Max);
    text.Char('\n');
    if (!text.LineDone()) return report.WriteFailed(output);
  }
  if (!text.Flush()) return report.WriteFailed(output);
  // Not a plain 0: status is 1 when FILE had more samples than could be loaded.
  return status;
}

int RunStats(const TCommandLine& line, TOutput& output, const TReporter& report) {
  const TTrace trace = line.Trace();
  const std::uint64_t from = line.Integer("from", 0, UINT64_MAX, 0);
  // The largest value stands for "up to the end", as the length is not known before the input has
  // been read. It is cut to the real length afterwards.
  std::uint64_t to = line.Integer("to", 0, UINT64_MAX, UINT64_MAX);
  const bool json = line.Has("json");
  const std::string& name = line.File();

  int status = 0;
  TStreamedTraceStatistics streamed(trace, from, to);
  // A guard against a mistake in the program, not in the input: a filter needs samples from before
  // a piece, and the reader keeps only MaxHistory of them. The exception ends in RunSigmetra as
  // status 1.
  if (streamed.History() > TSignalPiece::MaxHistory)
    throw std::logic_error("a trace reads more samples before a piece than the reader keeps");
  // Bridges two types: the reader delivers TSignalPiece, the analysis takes TSamplePiece. The
  // fields carry over one to one and the samples are passed by pointer. The lambda refers to
  // streamed, so both must live until StreamSignal returns.
  const TSignalPieceConsumer consumer = [&](const TSignalPiece* pieces, std::size_t count) {
    TSamplePiece taken[64];
    for (std::size_t i = 0; i < count; ++i)
      taken[i] = TSamplePiece{pieces[i].First, pieces[i].Samples, pieces[i].Count, pieces[i].History};
    streamed.Take(taken, count);
  };
  if (!StreamSignal(line, name, consumer, report, status)) return status;
  const std::uint64_t samples = streamed.Samples();
  const std::uint64_t length = streamed.Length();
  // Length counts the samples that have a value, which a corrected delay makes fewer than Samples.
  // The cut must come before the comparison with from, or a range past the end would not be seen
  // as empty.
  to = std::min(to, length);
  if (from >= to) return ReportEmptyRange(report, name, samples, length, streamed.Shift(), from, to);
  const TTraceStatistics& s = streamed.Statistics();
  std::string text;
  // Both forms take mean and rms from the same text functions, so their digits agree.
  if (json) {
    text = "{\"samples\": " + std::to_string(s.Count) + ", \"min\": " + std::to_string(s.Min) +
           ", \"min_at\": " + std::to_string(s.MinAt) + ", \"max\": " + std::to_string(s.Max) +
           ", \"max_at\": " + std::to_string(s.MaxAt) +
           ", \"peak_to_peak\": " + std::to_string(s.PeakToPeak()) + ", \"mean\": " + s.MeanText() +
           ", \"rms\": " + s.RmsText() + "}\n";
  } else {
    text = "samples " + std::to_string(s.Count) + "\nmin " + std::to_string(s.Min) + " at " +
           std::to_string(s.MinAt) + "\nmax " + std::to_string(s.Max) + " at " + std::to_string(s.MaxAt) +
           "\npeak-to-peak " + std::to_string(s.PeakToPeak()) + "\nmean " + s.MeanText() + "\nrms " +
           s.RmsText() + "\n";
  }
  if (!output.Write(text)) return report.WriteFailed(output);
  return status;
}

int RunFind(const TCommandLine& line, TOutput& output, const TReporter& report) {
  const TTrace trace = line.Trace();
  TExcursionBounds bounds;
  // Whether a bound applies is kept apart from its value: the 0 stored for a bound that was not
  // given is a valid limit too and could not mark its absence.
  bounds.HasBelow = line.Has("below");
  bounds.HasAbove = line.Has("above");
  if (!bounds.HasBelow && !bounds.HasAbove) return report.Usage("sigmetra find needs --below or --above");
  bounds.Below = static_cast<std::int32_t>(line.SignedInteger("below", INT32_MIN, INT32_MAX, 0));
  bounds.Above = static_cast<std::int32_t>(line.SignedInteger("above", INT32_MIN, INT32_MAX, 0));
  const std::uint64_t from = line.Integer("from", 0, UINT64_MAX, 0);
  std::uint64_t to = line.Integer("to", 0, UINT64_MAX, UINT64_MAX);
  // 0 is accepted: no run is printed, but the input is still read and the range still checked.
  const std::uint64_t most = line.Integer("max", 0, UINT64_MAX, UINT64_MAX);
  const std::string& name = line.File();

  int status = 0;
  TLineBuffer text(output);
  bool written = true;
  TStreamedExcursions streamed(trace, bounds, from, to, most, [&](const TExcursionRun& run) {
    // Returning false tells the search to stop reporting. The flag is shared with the consumer
    // below, so a failure noticed in either place stops the output in both.
    if (!written) return false;
    text.Number(static_cast<std::int64_t>(run.First));
    text.Char('\t');
    text.Number(static_cast<std::int64_t>(run.Last));
    text.Char('\t');
    text.Number(run.Extreme);
    text.Char('\n');
    written = text.LineDone();
    return written;
  });
  if (streamed.History() > TSignalPiece::MaxHistory)
    throw std::logic_error("a trace reads more samples before a piece than the reader keeps");
  // The runs go out as they are found; once --max of them have (or the
  // output failed), the rest of the file is only counted, not searched.
  const TSignalPieceConsumer consumer = [&](const TSignalPiece* pieces, std::size_t count) {
    TSamplePiece taken[64];
    for (std::size_t i = 0; i < count; ++i)
      taken[i] = TSamplePiece{pieces[i].First, pieces[i].Samples, pieces[i].Count, pieces[i].History};
    streamed.Take(taken, count);
    // Empties both buffers after each batch, the line buffer into the stream and the stream into
    // the file. A program reading from a pipe thus sees the runs while input is still arriving.
    // Nothing is flushed when the batch added no run.
    if (written && !text.Empty()) written = text.Flush() && output.Finish();
  };
  if (!StreamSignal(line, name, consumer, report, status)) return status;
  // Called after the last piece, when no more samples can extend a run. The write result is tested
  // only afterwards, so that a failure while reporting from here counts as well.
  streamed.Finish();
  if (!written) return report.WriteFailed(output);
  const std::uint64_t length = streamed.Length();
  to = std::min(to, length);
  if (from >= to)
    return ReportEmptyRange(report, name, streamed.Samples(), length, streamed.Shift(), from, to);
  // Writes lines added since the last batch; RunSigmetra then flushes the stream itself.
  if (!text.Flush()) return report.WriteFailed(output);
  return 0;
}

// The rate that --rate gives: a positive finite number of samples per
// second; 0 when it is not given.
double SampleRateOption(const TCommandLine& line) {
  // 0 can stand for "not given" because the check below refuses it as a value.
  if (!line.Has("rate")) return 0;
  const std::string text = line.Text("rate", "");
  double rate = 0;
  // from_chars ignores the locale, so the decimal separator is always a point, and it skips no
  // leading space.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
  // Comparing end with the end of the text refuses trailing characters, as in "48000Hz". Writing
  // !(rate > 0) instead of rate <= 0 also refuses NaN, for which every comparison is false;
  // isfinite refuses "inf", which from_chars accepts.
  if (error != std::errc() || end != text.data() + text.size() || !(rate > 0) || !std::isfinite(rate))
    throw TUsageError("--rate takes a positive number of samples per second, not '" + QuotedForMessage(text) +
                      "'");
  return rate;
}

int RunSpectrum(const TCommandLine& line, TOutput& output, const TReporter& report) {
  const TTrace trace = line.Trace();
  const std::uint64_t from = line.Integer("from", 0, UINT64_MAX, 0);
  std::uint64_t to = line.Integer("to", 0, UINT64_MAX, UINT64_MAX);
  const auto segment = static_cast<std::uint32_t>(
      line.Integer("segment", SPECTRUM_MIN_SEGMENT, SPECTRUM_MAX_SEGMENT, SPECTRUM_DEFAULT_SEGMENT));
  // The range check alone would let 1000 through, which is no power of two.
  if (!IsSpectrumSegment(segment))
    throw TUsageError("--segment takes a power of two from 256 to 65536, not " + std::to_string(segment));
  double rate = SampleRateOption(line);
  const std::string& name = line.File();

  int status = 0;
  TStreamedSpectrum streamed(trace, from, to, segment);
  if (streamed.History() > TSignalPiece::MaxHistory)
    throw std::logic_error("a trace reads more samples before a piece than the reader keeps");
  const TSignalPieceConsumer consumer = [&](const TSignalPiece* pieces, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const TSamplePiece taken{pieces[i].First, pieces[i].Samples, pieces[i].Count, pieces[i].History};
      streamed.Take(&taken, 1);
    }
  };
  std::uint32_t fileRate = 0;
  if (!StreamSignal(line, name, consumer, report, status, &fileRate)) return status;
  // --rate wins over the rate found in the file. If neither gives one, rate stays 0 and the
  // frequencies below are in cycles per sample.
  if (rate == 0) rate = fileRate;
  const std::uint64_t samples = streamed.Samples();
  const std::uint64_t length = streamed.Length();
  to = std::min(to, length);
  if (from >= to) return ReportEmptyRange(report, name, samples, length, streamed.Shift(), from, to);
  // At least one whole segment is needed for an average. The test above has made sure that from is
  // below to, so the difference cannot wrap.
  if (to - from < segment) {
    return report.EmptyRange("from " + std::to_string(from) + " to " + std::to_string(to) + " holds " +
                             std::to_string(to - from) + " samples, fewer than a segment of " +
                             std::to_string(segment));
  }
  const TSpectrum spectrum = streamed.Spectrum();
  std::string text;
  for (std::uint32_t k = 0; k < spectrum.Power.size(); ++k) {
    // With a rate of 48000 and a segment of 4096, bin 1 is at 48000 / 4096 = 11.718750 Hz; without
    // a rate it is at 1 / 4096, printed as 0.000244.
    const double f = rate > 0 ? k * rate / segment : static_cast<double>(k) / segment;
    const double level = SpectrumLevel(spectrum.Power[k], segment);
    char entry[400];  // room for any double in %f
    // Written out by hand, as the C library may spell infinity in more than one way.
    if (std::isinf(level)) {
      std::snprintf(entry, sizeof entry, "%.6f\t-inf\n", f);
    } else {
      // A level that rounds to zero is written without a sign.
      std::snprintf(entry, sizeof entry, "%.6f\t%.2f\n", f, std::fabs(level) < 0.005 ? 0.0 : level);
    }
    text += entry;
    // Writes in blocks, so the text does not grow with the number of bins.
    if (text.size() >= 60000) {
      if (!output.Write(text)) return report.WriteFailed(output);
      text.clear();
    }
  }
  if (!output.Write(text)) return report.WriteFailed(output);
  return 0;
}

int RunResponse(const TCommandLine& line, TOutput& output, const TReporter& report) {
  // Has is asked first because Filter alone cannot tell a missing option from an explicit "none";
  // each gets its own message.
  if (!line.Has("filter")) return report.Usage("sigmetra response needs --filter A or --filter B");
  const std::uint16_t filter = line.Filter(FILTER_NONE);
  if (filter == FILTER_NONE) return report.Usage("sigmetra response takes --filter A or B, not none");
  const std::uint64_t points = line.Integer("points", 1, 1000000, 64);
  // This command reads no file, so a FILE given by mistake is refused instead of ignored.
  line.NoOperands();
  for (std::uint64_t i = 0; i <= points; ++i) {
    // Runs from 0 to one half, the highest frequency that sampled data can hold: with 64 points
    // the steps are 1/128 and the last is 64/128. The gain gets the same fraction as two integers,
    // i and 2 * points, and so does not depend on the rounding of f.
    const double f = static_cast<double>(i) / static_cast<double>(2 * points);
    if (!output.Write(FilterResponseLine(f, FilterGainAt(filter, i, 2 * points))))
      return report.WriteFailed(output);
  }
  return 0;
}

int RunInfo(const TCommandLine& line, TOutput& output, const TReporter& report) {
  std::string text, error;
  std::vector<std::string> warnings;
  bool usage = false;
  // InfoReport prints nothing itself: it fills text and warnings, or error together with usage,
  // which chooses between status 2 and 1.
  if (!InfoReport(line, text, warnings, error, usage))
    return usage ? report.Usage(error) : report.Fail(1, error);
  for (const std::string& warning : warnings) report.Fail(0, "warning: " + warning);
  if (!output.Write(text)) return report.WriteFailed(output);
  return 0;
}

struct TCommand {
  const char* Name;
  // A string rather than a literal, since some help texts are put together at run time from
  // constants.
  std::string Help;
  // The parser refuses any option missing from this list, and Has is then false for it. A new
  // option therefore needs an entry here as well as its query in the Run function and a line in
  // the help.
  std::vector<TOptionSpec> Options;
  // Returns the exit status. Wrong option values may leave it as a TUsageError, which RunSigmetra
  // reports.
  int (*Run)(const TCommandLine&, TOutput&, const TReporter&);
};

const std::vector<TCommand>& Commands() {
  // Built on the first call and kept, so the pointers RunSigmetra takes into it stay valid. Each
  // command lists "help" itself, or COMMAND --help would be an unknown option. The response entry
  // goes without WithReadOptions because it reads no FILE.
  static const std::vector<TCommand> commands = {
      {"columns", ColumnsHelp(),
       WithReadOptions({{"filter", true},
                        {"difference", true},
                        {"resolution", true},
                        {"offset", true},
                        {"count", true},
                        {"correct-delay", false},
                        {"help", false}}),
       RunColumns},
      {"stats", STATS_HELP,
       WithReadOptions({{"filter", true},
                        {"difference", true},
                        {"from", true},
                        {"to", true},
                        {"correct-delay", false},
                        {"json", false},
                        {"help", false}}),
       RunStats},
      {"find", FIND_HELP,
       WithReadOptions({{"filter", true},
                        {"difference", true},
                        {"below", true},
                        {"above", true},
                        {"from", true},
                        {"to", true},
                        {"correct-delay", false},
                        {"max", true},
                        {"help", false}}),
       RunFind},
      {"info", InfoHelp(), WithReadOptions({{"json", false}, {"help", false}}), RunInfo},
      {"response", ResponseHelp(), {{"filter", true}, {"points", true}, {"help", false}}, RunResponse},
      {"spectrum", SPECTRUM_HELP,
       WithReadOptions({{"filter", true},
                        {"difference", true},
                        {"from", true},
                        {"to", true},
                        {"correct-delay", false},
                        {"segment", true},
                        {"rate", true},
                        {"help", false}}),
       RunSpectrum},
  };
  return commands;
}

}  // namespace

int RunSigmetra(int argc, char** argv, std::FILE* out, std::FILE* errors) {
  TOutput output(out);
  const TReporter report(errors);
  int status = 0;
  // Memory may run out anywhere, even for a message; the report of it
  // allocates nothing. Output already written stays written, and the
  // status says that the result is not whole.
  try {
    // Skips the program's name. std::min covers an argc of 0, where argv + 1 would lie past argv +
    // argc.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (arguments.empty()) return report.Usage("no command given");
    const std::string& name = arguments[0];
    if (name == "--help") {
      // The result is not tested here: TOutput remembers a failure, and the call to Finish at the
      // end reports it.
      output.Write(GENERAL_HELP);
    } else if (name == "--version") {
      output.Write("sigmetra " SIGMETRA_VERSION "\n");
    } else {
      const TCommand* command = nullptr;
      for (const TCommand& candidate : Commands()) {
        if (name == candidate.Name) command = &candidate;
      }
      if (command == nullptr) {
        return report.Usage((name.size() > 0 && name[0] == '-' ? "unknown option '" : "unknown command '") +
                            QuotedForMessage(name) + "'");
      }
      try {
        // Parsing comes before the test for --help, so an unknown option next to --help is still
        // an error. --help needs no FILE, as operands are checked only when Run asks for them.
        const TCommandLine line(name, command->Options,
                                std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        if (line.Has("help")) {
          output.Write(command->Help);
        } else {
          status = command->Run(line, output, report);
        }
      } catch (const TUsageError& error) {
        // Caught inside the outer try because TUsageError is also a std::exception: the last
        // handler below would give it status 1 instead of 2.
        return report.Usage(error.what());
      }
    }
  } catch (const std::bad_alloc&) {
    return report.Fail(1, "not enough memory");
  } catch (const std::system_error& error) {
    // A thread or another resource of the system that cannot be had.
    return report.Fail(1, error.code() == std::errc::resource_unavailable_try_again ||
                                  error.code() == std::errc::not_enough_memory
                              ? "not enough memory"
                              : error.what());
  } catch (const std::exception& error) {
    return report.Fail(1, error.what());
  }
  // Nothing may stay unwritten for the exit to lose quietly.
  if (!output.Finish() && status == 0) return report.WriteFailed(output);
  return status;
}
