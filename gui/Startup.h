#pragma once
// The start-up of SigmetraView: prepares the application, creates the main
// window and runs the message loop until it closes. An Exception of the
// start-up is shown in an error box titled with the application title, and
// the program then ends normally: returns 0. Any other failure (an
// allocation failure, another standard exception, an exception of unknown
// kind) shows the same box and returns 1, so the exit status tells that the
// program failed. Returns 0 whenever the message loop ended by itself.
int RunApplication();
