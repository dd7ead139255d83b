// The messages of sigmetra on their own: what a reading that ended short
// says, and how a name is quoted so that every message stays one line and
// sends nothing to a terminal but text.

#include <gtest/gtest.h>

#include <string>

#include "cli/SignalInput.h"
#include "vcl/SysUtils.h"

namespace {

// Checks the wording of two helpers that sigmetra's messages go through. The first test fills a
// progress record by hand for one way a reading can end, then compares both the answer of
// ReadingWasWhole and the text it puts into error. The second gives QuotedForMessage raw byte
// strings and compares the escaped result. Both walk a table whose row names appear in a failure's
// trace, and neither needs a file or a child process.
TEST(ReadingEndMessage, SaysHowTheReadingEndedShort) {
  struct Row {
    const char* name;
    TSignalReadEnd end;
    int readError;
    const char* reason;
    std::uint64_t size;
    std::uint64_t bytesKept;
    std::size_t count;
    bool whole;
    std::string message;
  };
  // A known size gives a percentage, a size of 0 the bytes kept: 3,050,000,000 of 5,000,000,000 is
  // 61 %, while the stream reports 1,234,567 bytes. An error number makes the reading a failed one
  // even when the end says Whole.
  const Row rows[] = {
      {"whole", TSignalReadEnd::Whole, 0, "", 100, 100, 7, true, ""},
      {"memory, of a file", TSignalReadEnd::MemoryRanOut, 0, "", 5000000000, 3050000000, 303214388, false,
       "not enough memory to read F: it stopped at 61 % of the file (303,214,388 samples)"},
      {"memory, of a stream", TSignalReadEnd::MemoryRanOut, 0, "", 0, 1234567, 1, false,
       "not enough memory to read F: it stopped after 1,234,567 bytes (1 sample)"},
      {"memory, nothing kept", TSignalReadEnd::MemoryRanOut, 0, "", 999, 0, 0, false,
       "not enough memory to read F: it stopped at 0 % of the file (0 samples)"},
      {"a failed read", TSignalReadEnd::ReadFailed, EIO, "", 100, 10, 3, false,
       "cannot read F: Input/output error"},
      {"a failed read without its error", TSignalReadEnd::ReadFailed, 0, "", 100, 10, 3, false,
       "cannot read F: Input/output error"},
      {"a read error alone", TSignalReadEnd::Whole, EIO, "", 100, 0, 0, false,
       "cannot read F: Input/output error"},
      {"shrank", TSignalReadEnd::FileShrank, 0, "", 100, 50, 3, false, "F shrank while it was read"},
      {"unreadable", TSignalReadEnd::Unreadable, 0, "bad chunk\nat 12", 100, 0, 0, false,
       "cannot read F: bad chunk\\nat 12"},
      {"unreadable without a reason", TSignalReadEnd::Unreadable, 0, "", 100, 0, 0, false,
       "cannot read F: its content cannot be read"},
      {"cancelled", TSignalReadEnd::Cancelled, 0, "", 100, 0, 0, false, "the reading of F was cancelled"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSignalFileProgress progress;
    progress.End = row.end;
    progress.ReadError = row.readError;
    progress.Reason = row.reason;
    progress.BytesKept = row.bytesKept;
    // Starts empty, so the first row also shows that a whole reading leaves no message behind.
    std::string error;
    EXPECT_EQ(ReadingWasWhole(progress, "F", row.size, row.count, error), row.whole);
    EXPECT_EQ(error, row.message);
  }
}

TEST(QuotedForMessage, EscapesWhatIsNoText) {
  struct Row {
    const char* name;
    std::string text;
    std::string quoted;
  };
  // A hex escape in a C++ literal takes as many hex digits as follow it, so the C1 byte and the
  // 31m after it are separate literals. Strings that hold a NUL are built with their length, or
  // they would end at it. Bytes that form no valid UTF-8 character are escaped one by one.
  const Row rows[] = {
      {"plain", "signal 1.txt", "signal 1.txt"},
      {"newline", "a\nb", "a\\nb"},
      {"tab and return", "a\tb\rc", "a\\tb\\rc"},
      {"escape sequence", "\x1b[31mred", "\\x1b[31mred"},
      {"other controls", std::string("\x01\x1f\x7f", 3), "\\x01\\x1f\\x7f"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
      {"backslash", "a\\nb", "a\\\\nb"},
      {"UTF-8 text", "m\xc3\xa9sure \xe6\xb3\xa2\xe5\xbd\xa2 \xf0\x9f\x8e\xb5",
       "m\xc3\xa9sure \xe6\xb3\xa2\xe5\xbd\xa2 \xf0\x9f\x8e\xb5"},
      {"C1 control in UTF-8",
       "a\xc2\x9b"
       "31m",
       "a\\u009b31m"},
      {"first and last C1", "\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
      {"a lone C1 byte",
       "a\x9b"
       "31m",
       "a\\x9b31m"},
      {"a cut sequence", "a\xe6\xb3", "a\\xe6\\xb3"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(QuotedForMessage(row.text), row.quoted);
  }
}

}  // namespace
