// sitehull: the two programs' areas as tables, GIS layers and pictures.
#include <csignal>

#include "sitehull/command.hpp"
#include "textio/run/startup.hpp"
#include "textio/run/stopsignal.hpp"

int main(int argc, char** argv) {
  // Closed standard descriptors on /dev/null, so that no file opened here
  // takes their numbers; a write past the file-size limit is an error.
  textio::DefendProcessBoundary();
  // Unlike the programs, sitehull is a filter: like the other tools of a
  // pipeline it ends when the reader of its output has gone.
  std::signal(SIGPIPE, SIG_DFL);
  // SIGINT, SIGTERM and SIGHUP end the run cleanly: its temporary file is
  // removed, then the process ends by the signal.
  textio::InstallStopSignals();
  return sitehull::RunCommand(argc, argv);
}
