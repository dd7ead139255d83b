/*
 * Turns a typed line such as "Type A -2000 ... 2000" into a caption and a band, and a band back
 * into text. The last "..." splits the line: the right part may hold only the upper end, while the
 * left part holds the caption and perhaps the lower end, which is cut off before the caption is
 * looked up. Each failed check throws an EConvertError whose message says what is wrong.
 */
#include "gui/ExcursionQuery.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// Text of blanks alone gives an empty string. The casts keep bytes above 127 from reaching isspace
// as negative values.
String Trimmed(const String& text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && blank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

String Lower(String text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::int32_t End(const String& text, const char* which) {
  std::int32_t value = 0;
  if (!TryStrToInt(text.data(), text.data() + text.size(), value))
    throw EConvertError("The " + String(which) + " end of the band, \"" + text + "\", is no integer.");
  return value;
}

}  // namespace

TExcursionQuery ReadExcursionQuery(const String& text, const std::vector<String>& captions) {
  const std::size_t dots = text.rfind("...");
  if (dots == String::npos)
    throw EConvertError("Give a trace and its band as \"lo ... hi\", for example \"Type A -2000 ... 2000\".");
  String left = Trimmed(text.substr(0, dots));
  const String right = Trimmed(text.substr(dots + 3));
  TExcursionQuery query;
  // The lower end is the last word before the dots, when it is a number.
  const std::size_t space = left.find_last_of(" \t");
  const String lastWord = space == String::npos ? left : left.substr(space + 1);
  std::int32_t low = 0;
  // A last word that is no 32-bit integer raises no error here but stays in the caption: "None ...
  // 2900" keeps "None" and gets no lower end. From "Type A -2000" the word "-2000" is taken and
  // left becomes "Type A".
  if (!lastWord.empty() && TryStrToInt(lastWord.data(), lastWord.data() + lastWord.size(), low)) {
    query.Bounds.HasBelow = true;
    query.Bounds.Below = low;
    left = Trimmed(space == String::npos ? String() : left.substr(0, space));
  }
  if (!right.empty()) {
    query.Bounds.HasAbove = true;
    query.Bounds.Above = End(right, "upper");
  }
  if (!query.Bounds.HasBelow && !query.Bounds.HasAbove)
    throw EConvertError("Give at least one end of the band: \"lo ... hi\", \"lo ...\" or \"... hi\".");
  // Equal ends pass, so a band may be a single value.
  if (query.Bounds.HasBelow && query.Bounds.HasAbove && query.Bounds.Below > query.Bounds.Above)
    throw EConvertError("The band's lower end lies above its upper end.");
  // Case and blanks are dropped for the comparison only; the first match wins and keeps its
  // offered spelling.
  const auto found = std::find_if(captions.begin(), captions.end(), [&](const String& caption) {
    return Lower(Trimmed(caption)) == Lower(left);
  });
  if (found == captions.end()) {
    String shown;
    for (const String& caption : captions) shown += (shown.empty() ? "" : ", ") + caption;
    throw EConvertError("No shown trace is called \"" + left + "\"" +
                        (shown.empty() ? String(": no trace is shown.") : " (shown: " + shown + ")."));
  }
  query.Caption = *found;
  return query;
}

String BandText(const TExcursionBounds& bounds) {
  return (bounds.HasBelow ? std::to_string(bounds.Below) + " " : String()) + "..." +
         (bounds.HasAbove ? " " + std::to_string(bounds.Above) : String());
}
