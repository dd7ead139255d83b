// The console dialogue on arbitrary standard input, driven in-process with
// the program's own loop. The transcript (lines and prompts in the order
// written) must be whole blocks of the expected lines, each followed by the
// prompt, and exactly one block more than there were non-zero answers that
// the stream library read: the dialogue ends after the input ends and never
// acts on an answer it did not read.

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

  char* transcript = nullptr;
  std::size_t transcriptSize = 0;
  std::FILE* output = open_memstream(&transcript, &transcriptSize);
  Check(output != nullptr);
  FileStreamBuffer promptBuffer(output);
  std::ostream prompts(&promptBuffer);
  std::istringstream answers(text);
  answers.unsetf(std::ios::basefield);

  CMeasureSignal measure;
  const int status = RunMeasurementDialogue(measure, answers, prompts, output, stderr);
  std::fclose(output);
  const std::string written(transcript, transcriptSize);
  std::free(transcript);

  Check(status == 0);
  std::string expected;
  for (long block = 0; block < expectedBlocks; ++block) {
    for (long line = 0; line < 10; ++line) {
      expected += ExpectedDialogueLine(block * 10 + line);
    }
    expected += "? ";
  }
  Check(written == expected);
  return 0;
}
