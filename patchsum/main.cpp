// PATCHSUM: the total area of a site file's fires and every year's area, in
// acres, written to PATCHSUM.DAT in print zones.
#include "core/cmdline.hpp"
#include "patchsum/patchsum.hpp"
#include "textio/run/startup.hpp"
#include "textio/console/console.hpp"

int main(int argc, char** argv) {
  textio::DefendProcessBoundary();
  textio::StartConsole();
  return patchsum::Run(core::ReadCommandLine(argc, argv));
}
