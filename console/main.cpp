// SigmetraCon: the console measurement program.

#include "console/MeasurementDialogue.h"

#include <cstdio>
#include <iostream>
#include <new>

namespace {

// The measuring object lives until the process ends; holding it here keeps
// it reachable for leak checkers.
CMeasureSignal* measuringObject = nullptr;

} // namespace

int main()
{
    measuringObject = new (std::nothrow) CMeasureSignal;
    if (measuringObject == nullptr) {
        std::fputs("SigmetraCon: cannot create the measuring object\n", stderr);
        return 1;
    }
    // Answers take their base from their prefix: 0x10 is 16, 012 is 10.
    std::cin.unsetf(std::ios::basefield);
    std::cin.tie(&std::cout);
    return RunMeasurementDialogue(*measuringObject, std::cin, std::cout, stdout);
}
