// sigmetra: the command-line twin of SigmetraView.

#include <cstdio>

#include "cli/Commands.h"

int main(int argc, char** argv) { return RunSigmetra(argc, argv, stdout, stderr); }
