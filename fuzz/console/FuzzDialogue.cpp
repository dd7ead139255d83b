// The console dialogue on arbitrary standard input, driven in-process with
// the program's own loop. The transcript (lines and prompts in the order
// written) must be whole blocks of the expected lines, each followed by the
// prompt, and exactly one block more than there were non-zero answers that
// the stream library read: the dialogue ends after the input ends and never
// acts on an answer it did not read. The same answers then go to an output
// that fails after a number of bytes taken from the input's length: the
// dialogue must stop there with status 1 and one line of error.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/MeasurementDialogue.h"
#include "tests/console/ExpectedDialogue.h"

namespace {

// Sends a stream's output to a C stream, so that the prompts and the
// printed lines land in one transcript in the order they were written.
class FileStreamBuffer : public std::streambuf {
 public:
  explicit FileStreamBuffer(std::FILE* file) : file_(file) {}

 protected:
  int overflow(int c) override {
    return c == traits_type::eof() ? traits_type::not_eof(c) : std::fputc(c, file_);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
  }

 private:
  std::FILE* file_;
};

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A C stream that keeps what it is given in text and takes at most limit
// bytes; every write after that fails as on a full device.
struct LimitedOutput {
  std::string text;
  std::size_t limit;
};

ssize_t WriteLimited(void* cookie, const char* data, std::size_t size) {
  auto* output = static_cast<LimitedOutput*>(cookie);
  const std::size_t room = output->limit - output->text.size();
  if (room == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t taken = size < room ? size : room;
  output->text.append(data, taken);
  return static_cast<ssize_t>(taken);
}

std::FILE* OpenLimited(LimitedOutput& output) {
  cookie_io_functions_t functions{};
  functions.write = WriteLimited;
  return fopencookie(&output, "w", functions);
}

struct Run {
  int status;
  std::string written;  // lines and prompts in the order written
  std::string errors;
};

// The dialogue on the answers in text, its output taking at most limit bytes.
Run RunDialogue(const std::string& text, std::size_t limit) {
  LimitedOutput transcript{"", limit};
  LimitedOutput errors{"", SIZE_MAX};
  std::FILE* output = OpenLimited(transcript);
  std::FILE* errorOutput = OpenLimited(errors);
  Check(output != nullptr && errorOutput != nullptr);
  FileStreamBuffer promptBuffer(output);
  std::ostream prompts(&promptBuffer);
  std::istringstream answers(text);
  answers.unsetf(std::ios::basefield);

  CMeasureSignal measure;
  const int status = RunMeasurementDialogue(measure, answers, prompts, output, errorOutput);
  std::fclose(output);
  std::fclose(errorOutput);
  return {status, transcript.text, errors.text};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // How many blocks the input asks for: one, and one more for every
  // non-zero answer read before a zero, a failed read or the end.
  long expectedBlocks = 1;
  {
    std::istringstream answers(text);
    answers.unsetf(std::ios::basefield);
    short answer = 0;
    while (answers >> answer && answer != 0) {
      ++expectedBlocks;
    }
  }

  std::string expected;
  for (long block = 0; block < expectedBlocks; ++block) {
    for (long line = 0; line < 10; ++line) {
      expected += ExpectedDialogueLine(block * 10 + line);
    }
    expected += "? ";
  }

  const Run whole = RunDialogue(text, SIZE_MAX);
  Check(whole.status == 0);
  Check(whole.written == expected);
  Check(whole.errors.empty());

  // The same answers on an output that refuses every byte after the first
  // limit ones: the dialogue stops with status 1 and one line on the error
  // output, having written exactly what the output took.
  const std::size_t limit = (text.size() * 131 + 7) % (expected.size() + 1);
  const Run cut = RunDialogue(text, limit);
  if (limit == expected.size()) {
    Check(cut.status == 0 && cut.written == expected && cut.errors.empty());
  } else {
    Check(cut.status == 1);
    Check(cut.written == expected.substr(0, limit));
    Check(cut.errors.rfind("SigmetraCon: cannot write the output: ", 0) == 0);
    Check(cut.errors.find('\n') == cut.errors.size() - 1);
  }
  return 0;
}
