// What a reading says beyond its samples: its notes, the preview of a file
// read with a layout, and what a file is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "signalfile/SignalFile.h"
#include "signalfile/SignalFile_p.h"

namespace {

// 2147483647 as "2,147,483,647".
String Grouped(std::uint64_t value) {
  // Works from the right end: positions come from the ungrouped length, and every comma goes in to
  // the right of the next position, so earlier insertions never shift it. For 1234567, commas go
  // in at 4 and then at 1, giving "1,234,567"; 999 has nothing to group.
  String digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The file fileName opened for reading when it is a regular file (-1
// otherwise), its size in size.
int OpenForPreview(const String& fileName, std::uint64_t& size) {
  // O_NONBLOCK matters before the type is known: opening a FIFO without a writer would otherwise
  // wait here. On success the caller owns the descriptor; on failure size is left as it was.
  const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  // The check is made on the open descriptor rather than the name, so the type and size belong to
  // the very file that is read afterwards.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(status.st_size);
  return fd;
}

bool HasRawName(const String& fileName) {
  // Only the last four bytes count, with ASCII letters folded to lower case, so "TAKE.PCM"
  // matches. A shorter name is refused first because substr would start before its beginning.
  if (fileName.size() < 4) return false;
  String extension = fileName.substr(fileName.size() - 4);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".raw" || extension == ".pcm";
}

enum class TKind { Text, Raw, Sound };

// Which reading ReadSignalFile gives the file with layout (its dispatch).
TKind KindOf(int fd, std::uint64_t size, const String& fileName, const TSignalLayout& layout,
             SignalFile::TSoundHeader& header) {
  // A raw format, or raw settings with Auto, decides without a look at the content, so header
  // stays as the caller passed it. The byte count is 0 for Auto and Text, which lets it serve as
  // the test for a raw format.
  if (SampleFormatBytes(layout.Format) > 0 ||
      (layout.Format == TSampleFormat::Auto && layout.HasRawSettings()))
    return TKind::Raw;
  if (layout.Format == TSampleFormat::Text) return TKind::Text;
  // Text settings outweigh the name: a .raw file with a column chosen is read as text unless its
  // content proves to be a sound file.
  const bool rawName = HasRawName(fileName) && !layout.HasTextSettings();
  // Content is tried before the name. A recognised sound file that cannot be opened falls back to
  // raw samples under a raw name, but under another name stays Sound, with the reason in
  // header.Error.
  if (SignalFile::ReadSoundHeader(fd, size, header) && !(rawName && !header.Error.empty()))
    return TKind::Sound;
  return rawName ? TKind::Raw : TKind::Text;
}

String KindName(TKind kind, const TSignalLayout& layout) {
  switch (kind) {
    case TKind::Raw:
      return "raw";
    case TKind::Sound:
      return "sound";
    case TKind::Text:
      break;
  }
  return layout.HasTextSettings() ? "delimited text" : "text";
}

TSampleFormat RawFormatOf(const TSignalLayout& layout) {
  // Auto gets here through a raw name or raw settings, and then means signed 16-bit little-endian,
  // as in the raw reader.
  return SampleFormatBytes(layout.Format) > 0 ? layout.Format : TSampleFormat::S16LE;
}

// A raw sample's value as stored: integers whole, floats as %g gives them.
String StoredValue(TSampleFormat format, const unsigned char* p) {
  // The format must be a raw one: Auto and Text have 0 bytes, which would make the sign shift
  // below 64, the full width of the word.
  const size_t bytes = SampleFormatBytes(format);
  const bool little = format == TSampleFormat::S16LE || format == TSampleFormat::S24LE ||
                      format == TSampleFormat::S32LE || format == TSampleFormat::F32LE ||
                      format == TSampleFormat::F64LE;
  std::uint64_t bits = 0;
  // Gathers the bytes from least to most significant. Big-endian 12 34 (hex) takes 34 first and
  // then 12 shifted by 8, giving 0x1234. For one-byte formats both orders are the same.
  for (size_t i = 0; i < bytes; ++i) bits |= std::uint64_t{p[little ? i : bytes - 1 - i]} << (8 * i);
  char text[64];
  switch (format) {
    case TSampleFormat::U8:
      return std::to_string(bits);
    case TSampleFormat::F32LE:
    case TSampleFormat::F32BE: {
      const auto word = static_cast<std::uint32_t>(bits);
      float value;
      // Copies the bit pattern; a cast would convert the integer's numeric value instead.
      std::memcpy(&value, &word, sizeof value);
      std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
      return text;
    }
    case TSampleFormat::F64LE:
    case TSampleFormat::F64BE: {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      std::snprintf(text, sizeof text, "%g", value);
      return text;
    }
    default: {
      // Signed: the sign bit of the stored width extended.
      const unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
      return std::to_string(static_cast<std::int64_t>(bits << shift) >> shift);
    }
  }
}

// The end of the line at p within [p, last), and where the next begins.
const char* LineEndOf(const char* p, const char* last) {
  while (p != last && *p != '\r' && *p != '\n') ++p;
  return p;
}
const char* NextLine(const char* end, const char* last) {
  if (end == last) return last;
  // CR LF counts as one line end; taken as two, it would add an empty line and put the line
  // numbers out of step with the reader's. A CR as the last byte stands alone.
  if (*end == '\r' && end + 1 != last && end[1] == '\n') return end + 2;
  return end + 1;
}

}  // namespace

String StopNote(const TSignalFileProgress& progress) {
  // Lines count from 1, so 0 means that no line stopped the reading.
  if (progress.StopLine == 0) return String();
  return "Reading stopped at line " + Grouped(progress.StopLine) + ": \"" + progress.StopText + "\"";
}

String ShortSoundNote(const TSignalFileProgress& progress) {
  if (progress.SamplesPromised == 0) return String();
  return "The sound file gave " + Grouped(progress.SamplesGiven) + " of the " +
         Grouped(progress.SamplesPromised) + " samples its header promises.";
}

String SampleLimitNote(const TSignalFileProgress& progress) {
  if (!progress.TooManySamples) return String();
  return "The file holds more than " + Grouped(progress.SampleLimit) + " samples: only the first " +
         Grouped(progress.SampleLimit) + " are read.";
}

std::vector<String> ReadingNotes(const TSignalFileProgress& progress) {
  std::vector<String> notes;
  // The notes keep this fixed order, and those that do not apply come back empty and are dropped.
  // Taking each by value gives a copy that can be moved from, since the elements of a braced list
  // are const.
  for (String note : {StopNote(progress), ShortSoundNote(progress), SampleLimitNote(progress)})
    if (!note.empty()) notes.push_back(std::move(note));
  return notes;
}

TSignalPreview PreviewSignalFile(const String& fileName, const TSignalLayout& layout, size_t rows) {
  TSignalPreview preview;
  std::uint64_t size = 0;
  const SignalFile::TFileDescriptor file(OpenForPreview(fileName, size));
  if (file.Get() < 0) {
    preview.Error = "the file cannot be opened as a regular file";
    return preview;
  }
  SignalFile::TSoundHeader header;
  // Has to agree with the choice ReadSignalFile makes for the same layout, since the rows below
  // pair its samples with text taken from the file by this kind.
  const TKind kind = KindOf(file.Get(), size, fileName, layout, header);
  preview.Kind = KindName(kind, layout);

  // The samples exactly as the reader gives them.
  TSignalSamples samples;
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Layout = layout;
  options.MaxSamples = rows;
  options.Threads = 1;
  options.Progress = &progress;
  ReadSignalFile(fileName, samples, options);
  // CopyTo writes into plain memory, so the vector gets its full size first.
  std::vector<int16_t> values(samples.Count());
  samples.CopyTo(values.data());
  // An error does not end the preview: the branches below still fill in the format and whatever
  // rows they can.
  if (progress.End == TSignalReadEnd::Unreadable) preview.Error = progress.Reason;
  if (progress.End == TSignalReadEnd::ReadFailed) preview.Error = "the file cannot be read";

  if (kind == TKind::Sound) {
    preview.Format = header.Format + (header.Encoding.empty() ? "" : ", " + header.Encoding);
    preview.SampleRate = header.SampleRate;
    preview.Channels = header.Channels;
    for (size_t i = 0; i < values.size(); ++i) {
      TSignalPreviewRow row;
      // Sound and raw rows number their samples or frames from 0, while text rows number lines
      // from 1.
      row.Line = i;
      row.Value = values[i];
      row.Text = std::to_string(values[i]);
      preview.Rows.push_back(row);
    }
    return preview;
  }
  if (kind == TKind::Raw) {
    const TSampleFormat format = RawFormatOf(layout);
    preview.Format = SampleFormatName(format);
    // At least one channel, or the frame size would be 0 and the division below would fail.
    preview.Channels = std::max<size_t>(1, layout.Channels);
    const size_t sampleBytes = SampleFormatBytes(format);
    const size_t frameBytes = sampleBytes * preview.Channels;
    // One frame for each sample, as a frame gives a single value whether a channel or the mean is
    // read. Twenty samples of 16-bit stereo need 20 * 4 = 80 bytes.
    std::vector<unsigned char> bytes(frameBytes * values.size());
    const ssize_t read = SignalFile::ReadFullAt(file.Get(), reinterpret_cast<char*>(bytes.data()),
                                                bytes.size(), layout.SkipBytes);
    // A failed read gives no frames, and a cut last frame is dropped by the division.
    const size_t frames = read > 0 ? static_cast<size_t>(read) / frameBytes : 0;
    for (size_t i = 0; i < std::min(frames, values.size()); ++i) {
      TSignalPreviewRow row;
      row.Line = i;
      row.Value = values[i];
      // Text shows all channels of the frame as stored, such as "12 -7", beside the one 16-bit
      // sample the reader made of it.
      for (size_t c = 0; c < preview.Channels; ++c)
        row.Text += (c ? " " : "") + StoredValue(format, bytes.data() + i * frameBytes + c * sampleBytes);
      preview.Rows.push_back(row);
    }
    return preview;
  }

  // Text: its first lines beside the samples they give.
  preview.Format = "text";
  std::string head(static_cast<size_t>(std::min<std::uint64_t>(size, SignalFile::PlanBytes)), '\0');
  const ssize_t read = SignalFile::ReadFullAt(file.Get(), head.data(), head.size(), 0);
  head.resize(read > 0 ? static_cast<size_t>(read) : 0);
  // The text ends at a NUL, so nothing after it may appear as a row.
  if (const auto nul = head.find('\0'); nul != std::string::npos) head.resize(nul);
  std::uint64_t firstSampleLine = 1;
  if (layout.HasTextSettings()) {
    preview.Plan =
        SignalFile::PlanDelimited(head.data(), head.data() + head.size(), head.size() == size, layout);
    if (!preview.Plan.Error.empty()) preview.Error = preview.Plan.Error;
    firstSampleLine = preview.Plan.LinesBefore + 1;
  }
  const std::uint64_t stopLine = progress.StopLine;
  const char* p = head.data();
  const char* const last = p + head.size();
  size_t sample = 0;
  for (std::uint64_t line = 1; p != last && preview.Rows.size() < rows + firstSampleLine; ++line) {
    const char* const end = LineEndOf(p, last);
    TSignalPreviewRow row;
    row.Line = line;
    row.Text = SignalFile::CutLine(p, end, 200);
    if (line < firstSampleLine) {
      row.Role = preview.Plan.HasHeader && line == preview.Plan.HeaderLine ? TSignalPreviewRow::Header
                                                                           : TSignalPreviewRow::Skipped;
    } else if (sample < values.size() && preview.Error.empty()) {
      // Samples carry no line numbers; they are matched by order, one to a line from the first
      // sample's line on.
      row.Value = values[sample++];
    } else {
      // The samples are used up or the layout failed. Only the line that stopped the reading is
      // still worth a row; if this is another line, the preview ends without it and StopLine stays
      // unset.
      if (line == stopLine) {
        row.Role = TSignalPreviewRow::Stop;
        preview.StopLine = stopLine;
        preview.StopText = progress.StopText;
        preview.Rows.push_back(row);
      }
      break;
    }
    preview.Rows.push_back(row);
    p = NextLine(end, last);
  }
  return preview;
}

TSignalFileInfo InspectSignalFile(const String& fileName, const TSignalLayout& layout) {
  TSignalFileInfo info;
  std::uint64_t size = 0;
  const SignalFile::TFileDescriptor file(OpenForPreview(fileName, size));
  if (file.Get() < 0) {
    info.Error = "the file cannot be opened as a regular file";
    return info;
  }
  SignalFile::TSoundHeader header;
  const TKind kind = KindOf(file.Get(), size, fileName, layout, header);
  info.Kind = KindName(kind, layout);
  if (kind == TKind::Sound) {
    info.Format = header.Format + (header.Encoding.empty() ? "" : ", " + header.Encoding);
    info.SampleRate = header.SampleRate;
    info.Channels = header.Channels;
    info.Samples = header.Frames;
    info.Error = header.Error;
    // The file's own error comes first; the layout is judged only against a header that could be
    // opened. LayoutMismatch tells settings that do not fit apart from a file that cannot be read.
    if (info.Error.empty() && layout.HasTextSettings()) {
      info.Error = "it is a sound file, not text: the settings of columns do not apply";
      info.LayoutMismatch = true;
    } else if (info.Error.empty() && layout.Channel > header.Channels) {
      info.Error = "there is no channel " + std::to_string(layout.Channel) + ": the sound file has " +
                   std::to_string(header.Channels) + (header.Channels == 1 ? " channel" : " channels");
      info.LayoutMismatch = true;
    }
    return info;
  }
  if (kind == TKind::Raw) {
    const TSampleFormat format = RawFormatOf(layout);
    info.Format = SampleFormatName(format);
    info.Channels = std::max<size_t>(1, layout.Channels);
    if (layout.Channel > info.Channels) {
      info.Error = "there is no channel " + std::to_string(layout.Channel) + " of " +
                   std::to_string(info.Channels) + (info.Channels == 1 ? " channel" : " channels");
      info.LayoutMismatch = true;
    } else if (layout.SkipBytes > size) {
      info.Error = "the header of " + std::to_string(layout.SkipBytes) +
                   " bytes is larger than the file of " + std::to_string(size) + " bytes";
      info.LayoutMismatch = true;
    } else {
      // The check above keeps this unsigned subtraction from wrapping. A file of 1047 bytes with
      // 44 skipped and 4-byte frames holds 1003 / 4 = 250 samples, the 3 bytes left over being
      // ignored; a header as long as the file gives 0.
      info.Samples = (size - layout.SkipBytes) / (SampleFormatBytes(format) * info.Channels);
    }
    return info;
  }
  info.Format = "text";
  TSignalSamples samples;
  TSignalFileProgress progress;
  TSignalFileOptions options;
  options.Layout = layout;
  options.Progress = &progress;
  // Text has no header or fixed sample size to count from, so the file is really read, without the
  // preview's limit on samples. This is also the only branch that yields notes.
  ReadSignalFile(fileName, samples, options);
  info.Samples = samples.Count();
  info.Notes = ReadingNotes(progress);
  // The sample count and notes set above stay even when an error is reported. A read error counts
  // as one even if the reading ended as Whole.
  if (progress.End == TSignalReadEnd::Unreadable) {
    info.Error = progress.Reason;
    info.LayoutMismatch = progress.LayoutMismatch;
  } else if (progress.End != TSignalReadEnd::Whole || progress.ReadError != 0) {
    info.Error = progress.End == TSignalReadEnd::MemoryRanOut ? "not enough memory to read it"
                                                              : "it cannot be read whole";
  }
  return info;
}
