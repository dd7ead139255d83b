#pragma once
// The start-up of SigmetraView: prepares the application, creates the main
// window and runs the message loop until it closes. An exception of the
// start-up is shown in an error box titled with the application title.
// Returns 0 whenever it returns.
int RunApplication();
