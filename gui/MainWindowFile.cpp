// File > Open: choosing a signal file and loading its samples.
#include "gui/BusyCursor.h"
#include "gui/MainWindow.h"
#include "gui/SignalFile.h"

void TFormMainWindow::MenuItemFileOpenClick(TObject* /*Sender*/) {
  OpenDialogFileSelect->SetFilter("CSV files (*.csv)|*.csv|Text files (*.txt)|*.TXT");
  OpenDialogFileSelect->SetFileName(FileName);
  if (!OpenDialogFileSelect->Execute()) return;  // Cancel changes nothing
  // The caption names the chosen file even when it yields no samples.
  FileName = OpenDialogFileSelect->FileName();
  LoadSignalFile(FileName);
  RequestRedraw();
}

// Reads the file's samples into a new SignalData of exactly their number and
// hands it to the measuring object. The samples are collected in one buffer
// that becomes SignalData shrunk to their number, so they are never held
// twice: when memory ran out while they were collected, the samples so far
// are still the signal. A file that is missing, unreadable or malformed just
// gives fewer samples or none; only a failed shrink to the final array
// leaves here (std::bad_alloc), with no signal loaded.
void TFormMainWindow::LoadSignalFile(String fileName) {
  TBusyCursor busy;

  // The source must never borrow a released array, also when this load
  // fails: it gets an empty buffer as soon as the old array goes.
  SignalData.reset();
  SignalDataCount = 0;
  MeasureSignal->SetSignalData(0, nullptr);

  TSignalSamples samples;
  ReadSignalFile(fileName, samples);
  const size_t count = samples.Count();  // the reader stops at the 32-bit count
  SignalData = samples.TakeExact();      // null for no samples
  SignalDataCount = static_cast<int>(count);
  MeasureSignal->SetSignalData(SignalDataCount, SignalData.get());
}
