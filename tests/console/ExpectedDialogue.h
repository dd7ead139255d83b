#pragma once
// What SigmetraCon prints: line k (from 0) of the dialogue, the demo waveform
// through filter Type A at five samples per column. From line 3 on the lines
// repeat with period 4. Shared by the console tests and the dialogue fuzzer.

#include <cstdio>
#include <string>

inline std::string ExpectedDialogueLine(long k) {
  static const int head[3][2] = {{349, 0}, {885, 350}, {349, -274}};
  static const int cycle[4][2] = {{-275, -886}, {273, -274}, {885, 274}, {273, -274}};
  const int* maxMin = k < 3 ? head[k] : cycle[(k - 3) % 4];
  char text[80];
  std::snprintf(text, sizeof text, "Wave Max%6d   Wave Min%6d   Delay%6d[ms]\n", maxMin[0], maxMin[1], 30);
  return text;
}
