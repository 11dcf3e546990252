// HULREP: the total area of a site file's fires and every year's area, in
// hectares, with a running display, written to a report file of fixed-width
// columns.
#include "core/cmdline.hpp"
#include "hulrep/hulrep.hpp"
#include "textio/run/startup.hpp"
#include "textio/console/console.hpp"

int main(int argc, char** argv) {
  textio::DefendProcessBoundary();
  textio::StartConsole();
  return hulrep::Run(core::ReadCommandLine(argc, argv));
}
