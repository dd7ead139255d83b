// SigmetraCon: the console measurement program.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>

#include "console/InputBuffer.h"
#include "console/MeasurementDialogue.h"

// The measuring object lives until the process ends and is never deleted.
// Held in a global of external linkage, so that the compiler keeps the
// pointer and leak checkers see the object as still reachable.
CMeasureSignal* MeasuringObject = nullptr;

int main() {
  MeasuringObject = new (std::nothrow) CMeasureSignal;
  if (MeasuringObject == nullptr) {
    std::fputs("SigmetraCon: cannot create the measuring object\n", stderr);
    return 1;
  }
  // Standard input is read through a buffer that tells a failed read (a
  // directory, an I/O error) from the end of the input; the stream passes
  // its exception on to the dialogue.
  static InputBuffer input(STDIN_FILENO);
  std::cin.rdbuf(&input);
  std::cin.exceptions(std::ios::badbit);
  // Answers take their base from their prefix: 0x10 is 16, 012 is 10.
  std::cin.unsetf(std::ios::basefield);
  std::cin.tie(&std::cout);
  return RunMeasurementDialogue(*MeasuringObject, std::cin, std::cout, stdout, stderr);
}
