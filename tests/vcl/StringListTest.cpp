/*
 * Checks how TStringList turns bytes into lines, and how it reports a bad index or an unreadable
 * file. One table drives both SetText and LoadFromFile to the same expected lines, so the two
 * paths must agree. Tests that need a file write it into their own TestFolder, and Lines copies a
 * list out so that it compares as a whole.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestFolder.h"
#include "vcl/StringList.h"

namespace {

std::vector<String> Lines(const TStringList& list) {
  std::vector<String> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

struct LineCase {
  String name;
  // Rows with a NUL give an explicit length, because a String made from a bare literal would end
  // at the first NUL.
  String bytes;
  // A line end closes a line rather than opening another: "1\r" gives one line, "\n\n" two empty
  // ones, and an empty text none.
  std::vector<String> lines;
};

// The line rules of a signal file, row by row.
const std::vector<LineCase> kLineCases = {
    {"CR LF", "100\r\n-100\r\n0\r\n", {"100", "-100", "0"}},
    {"LF", "100\n-100\n0\n", {"100", "-100", "0"}},
    {"CR", "100\r-100\r0\r", {"100", "-100", "0"}},
    {"missing last line end", "100\n-100\n0", {"100", "-100", "0"}},
    {"missing last line end CR LF", "100\r\n-100\r\n0", {"100", "-100", "0"}},
    {"LF CR leaves an empty line", "1\n\r2", {"1", "", "2"}},
    {"CR CR leaves an empty line", "1\r\r2", {"1", "", "2"}},
    {"CR LF LF leaves an empty line", "1\r\n\n2", {"1", "", "2"}},
    {"LF CR at the very end", "1\n\r", {"1", ""}},
    {"CR at the very end", "1\r", {"1"}},
    {"empty line in the middle", "1\n\n2\n", {"1", "", "2"}},
    {"only a line end", "\r\n", {""}},
    {"two line ends", "\n\n", {"", ""}},
    {"empty file", "", {}},
    {"NUL ends the text", String("1\n2\0\n3\n", 7), {"1", "2"}},
    {"NUL inside a line", String("12\0003\n4", 6), {"12"}},
    {"NUL first", String("\0001\n", 3), {}},
    {"NUL right after CR", String("1\r\0\n2", 5), {"1"}},
    {"bytes kept as they are",
     "\xEF\xBB\xBF"
     "1\n\xFF\x80\t x \n",
     {"\xEF\xBB\xBF"
      "1",
      "\xFF\x80\t x "}},
    {"mixed line ends", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
};

TEST(TStringList, LineRulesTable) {
  const TestFolder folder;
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    TStringList fromText;
    fromText.SetText(c.bytes.data(), c.bytes.data() + c.bytes.size());
    EXPECT_EQ(Lines(fromText), c.lines);

    TStringList fromFile;
    // This entry would show up first in the result if loading appended instead of replacing.
    fromFile.Add("left over from before");
    fromFile.LoadFromFile(folder.Write("line_rules.txt", c.bytes));
    EXPECT_EQ(Lines(fromFile), c.lines);
  }
}

TEST(TStringList, LargeFileKeepsEveryLine) {
  const TestFolder folder;
  String bytes;
  std::vector<String> expected;
  for (int i = 0; i < 100000; ++i) {
    expected.push_back(std::to_string(i * 7 - 300000));
    // The line after a lone CR starts with a digit or a minus sign, so that CR cannot be taken as
    // half of a CR LF pair.
    bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  TStringList list;
  list.LoadFromFile(folder.Write("large.txt", bytes));
  EXPECT_EQ(Lines(list), expected);
}

TEST(TStringList, IndexOutOfBoundsThrows) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  // With two entries the valid indexes are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    try {
      (void)list.Strings(index);
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(dynamic_cast<const EStringListError*>(&e), nullptr);
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  EXPECT_THROW((void)TStringList()[0], EStringListError);
}

TEST(TStringList, AddAndClear) {
  TStringList list;
  list.SetText("x\ny", "x\ny" + 3);
  EXPECT_EQ(list.Add(""), 2);
  // Add stores its text whole: the line end stays part of entry 3, where SetText would split
  // there.
  EXPECT_EQ(list.Add("z\r\n"), 3);
  EXPECT_EQ(Lines(list), (std::vector<String>{"x", "y", "", "z\r\n"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add("w"), 0);
  EXPECT_EQ(list[0], "w");
}

TEST(TStringList, FileThatCannotBeReadThrowsAndLeavesTheListEmpty) {
  const TestFolder folder;
  struct FailCase {
    String name;
    String path;
  };
  // The directory only has to raise some Exception; the missing file is also held to EFOpenError
  // below.
  const std::vector<FailCase> cases = {
      {"missing file", folder.PathOf("does_not_exist.csv")},
      {"a directory", folder.Path()},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.Add("old");
    EXPECT_THROW(list.LoadFromFile(c.path), Exception);
    EXPECT_EQ(list.Count(), 0);
  }
  TStringList list;
  EXPECT_THROW(list.LoadFromFile(folder.PathOf("does_not_exist.csv")), EFOpenError);
}

}  // namespace
