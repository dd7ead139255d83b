// Entry point of SigmetraView. The command line has no meaning for the
// program and is not read.
#include "gui/Startup.h"

int main() { return RunApplication(); }
