#pragma once
// `sigmetra` run in this process, as main runs it, with its standard output
// and errors caught: for tests that set a seam of the reading first, or that
// need the piece size of a streamed reading (0: the reader's own).

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/StreamSeams_p.h"

struct TInProcessRun {
  int Status = -1;
  std::string Out, Err;
};

// The text written to file, which is closed.
inline std::string ContentsOf(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

inline TInProcessRun RunInProcess(std::vector<std::string> arguments, std::size_t pieceSamples = 0) {
  arguments.insert(arguments.begin(), "sigmetra");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  std::FILE* out = std::tmpfile();
  std::FILE* errors = std::tmpfile();
  TInProcessRun run;
  Seams::StreamedPieceSamples() = pieceSamples;
  run.Status = RunSigmetra(static_cast<int>(argv.size()), argv.data(), out, errors);
  Seams::StreamedPieceSamples() = 0;
  run.Out = ContentsOf(out);
  run.Err = ContentsOf(errors);
  return run;
}
