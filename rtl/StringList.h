#pragma once
// TStringList: a list of text lines held in one buffer.
//
// Covers: LoadFromFile, SetText, Count, Strings / operator[], Add, Clear.
// Leaves out: sorting, names and values, objects, saving, change events.
//
// The lines are stored back to back in one text buffer, each located by the
// offset of its end, so a list of a hundred million lines costs its bytes and
// one offset per line, and loading allocates nothing per line.

#include <cstddef>
#include <vector>

#include "rtl/SysUtils.h"

// An index outside the list.
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

// A file that was opened but cannot be read to its end.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

class TStringList {
 public:
  // Replaces the list with the lines of the file, read as bytes without any
  // character-set conversion, split as SetText does. Throws EFOpenError when
  // the file cannot be opened, EReadError when it cannot be read, and
  // std::bad_alloc when memory runs out; the list is then empty.
  void LoadFromFile(const String& fileName);

  // Replaces the list with the lines of the text [first, last):
  //   - a line ends at CR, at LF or at CR LF: after a line one CR and then one
  //     LF are skipped, so LF CR and CR CR each leave an empty line;
  //   - a last line without a line end is a line; a line end at the very end
  //     adds no empty line; an empty text holds no lines;
  //   - the text ends at its first NUL byte.
  // Throws EStringListError when the text holds more lines than an int counts.
  void SetText(const char* first, const char* last);

  int Count() const { return static_cast<int>(lineEnds_.size()); }

  // Line index; throws EStringListError "List index out of bounds (<index>)"
  // unless 0 <= index < Count().
  String Strings(int index) const;
  String operator[](int index) const { return Strings(index); }

  // Appends a line (its text is kept as it is, line-end bytes included) and
  // returns its index.
  int Add(const String& line);
  void Clear();

 private:
  // Splits text_ in place by the line rules, removing the line ends.
  void SplitText();

  String text_;
  std::vector<size_t> lineEnds_;  // line i is [lineEnds_[i - 1], lineEnds_[i]), line 0 from 0
};
