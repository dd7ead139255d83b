#pragma once

#include <cstdio>
#include <istream>
#include <ostream>

#include "engine/MeasureSignal.h"

// The console measurement loop: the demo waveform through filter Type A, five
// samples per column, blocks of ten lines "Wave Max ... Wave Min ... Delay"
// printed to lines, each block followed by the prompt "? " on prompts and one
// 16-bit answer read from answers. An answer of 0 ends the loop; so does a
// read that yields no answer (end of input, no digits, a number outside the
// 16-bit range), so an exhausted input never keeps it printing.
// The caller sets the number base of answers (cleared, so that it follows
// the prefix). Calls Stop on the measuring object at the end.
//
// Every write is checked, the flush after the last prompt included: when one
// fails (a reader that went away, a full device, a closed output), the loop
// stops at once, writes one line naming the cause to errors and returns 1.
// A read of answers that fails (the stream turns bad, or its buffer throws
// std::system_error: a directory, an I/O error) is not the end of the input:
// it ends the loop the same way. Otherwise it returns 0. The return value is
// the exit status.
int RunMeasurementDialogue(CMeasureSignal& measure, std::istream& answers, std::ostream& prompts,
                           std::FILE* lines, std::FILE* errors);
