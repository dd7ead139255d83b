#include "rtl/StringList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Calls line(first, last) for each line of [p, last) by the line rules.
template <class LineFunction>
void ForEachLine(const char* p, const char* last, LineFunction line) {
  while (p != last) {
    const char* start = p;
    while (p != last && *p != '\r' && *p != '\n') ++p;
    line(start, p);
    if (p != last && *p == '\r') ++p;
    if (p != last && *p == '\n') ++p;
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

String SystemReason() { return std::strerror(errno); }

}  // namespace

void TStringList::LoadFromFile(const String& fileName) {
  Clear();
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (!file) throw EFOpenError("Cannot open file \"" + QuotedForMessage(fileName) + "\". " + SystemReason());

  // Read the whole file, sized once from its length when it is a regular
  // file; reading stops at the first NUL, where the text ends.
  String text;
  struct stat status {};
  if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    text.reserve(static_cast<size_t>(status.st_size) + 1);
  }
  size_t size = 0;
  for (;;) {
    if (size == text.size()) text.resize(std::max(text.capacity(), size + 4096));
    const size_t wanted = text.size() - size;
    const size_t read = std::fread(&text[size], 1, wanted, file.get());
    const void* nul = std::memchr(&text[size], 0, read);
    if (nul) {
      size = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
      break;
    }
    size += read;
    if (read < wanted) {
      if (std::ferror(file.get())) {
        throw EReadError("Cannot read file \"" + QuotedForMessage(fileName) + "\". " + SystemReason());
      }
      break;  // the end of the file
    }
  }
  text.resize(size);
  text_.swap(text);
  try {
    SplitText();
  } catch (...) {
    Clear();
    throw;
  }
}

void TStringList::SetText(const char* first, const char* last) {
  Clear();
  const void* nul = std::memchr(first, 0, static_cast<size_t>(last - first));
  if (nul) last = static_cast<const char*>(nul);
  text_.assign(first, last);
  try {
    SplitText();
  } catch (...) {
    Clear();
    throw;
  }
}

void TStringList::SplitText() {
  const char* first = text_.data();
  const char* last = first + text_.size();
  size_t count = 0;
  ForEachLine(first, last, [&count](const char*, const char*) { ++count; });
  if (count > static_cast<size_t>(INT_MAX)) {
    throw EStringListError("A list cannot hold more than 2147483647 lines");
  }
  lineEnds_.reserve(count);

  // Each line moves down over the line ends before it; the write position
  // never passes the read position, so the text is rewritten in place.
  char* const base = &text_[0];
  size_t end = 0;
  ForEachLine(first, last, [&](const char* lineFirst, const char* lineLast) {
    const size_t length = static_cast<size_t>(lineLast - lineFirst);
    std::memmove(base + end, lineFirst, length);
    end += length;
    lineEnds_.push_back(end);
  });
  text_.resize(end);  // keeps the capacity: shrinking would copy the text once more
}

String TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  const size_t i = static_cast<size_t>(index);
  const size_t first = i == 0 ? 0 : lineEnds_[i - 1];
  return text_.substr(first, lineEnds_[i] - first);
}

int TStringList::Add(const String& line) {
  if (Count() == INT_MAX) throw EStringListError("A list cannot hold more than 2147483647 lines");
  lineEnds_.push_back(text_.size() + line.size());
  try {
    text_ += line;
  } catch (...) {
    lineEnds_.pop_back();
    throw;
  }
  return Count() - 1;
}

void TStringList::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  lineEnds_.clear();
  lineEnds_.shrink_to_fit();
}
