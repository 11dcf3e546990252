// Reads arbitrary bytes as a site file the way the programs do, once with
// each program's year rules: the site list, the total area and every year
// record. A run-time error is an answer; a crash, a sanitizer report, a hang
// or a broken invariant is a fault. After a first error the reading restarts
// once at the next unread line, as an interactive run does after a trapped
// error.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sitefile.hpp"
#include "core/year.hpp"
#include "hulrep/params.hpp"
#include "patchsum/params.hpp"
#include "textio/files/files.hpp"

namespace {

// The input goes to a file in a memory file system where there is one:
// rewriting a file on a disk file system can wait for the disk every time.
// Plain arrays, so the removal at exit finds them intact.
char input_dir[] = "/dev/shm/fzXXXXXX";
char input_path[sizeof input_dir + 16];

void RemoveInput() {
  std::remove(input_path);
  rmdir(input_dir);
}

const char* InputPath() {
  if (input_path[0] == '\0') {
    if (mkdtemp(input_dir) == nullptr) {
      std::strcpy(input_dir, "/tmp/fzXXXXXX");
      if (mkdtemp(input_dir) == nullptr) abort();
    }
    std::snprintf(input_path, sizeof input_path, "%s/SITES.DAT", input_dir);
    std::atexit(RemoveInput);
  }
  return input_path;
}

void Check(bool holds) {
  if (!holds) abort();
}

const core::YearParams kParams[] = {
    patchsum::MakeYearParams(),
    hulrep::MakeYearParams(hulrep::Unit::kMetres),
    hulrep::MakeYearParams(hulrep::Unit::kFeet),
};

// One site list and its years; returns normally at the end of the file.
void ReadOnePass(core::SiteData& data, const core::YearParams& params) {
  core::ReadFirstLine(data);
  core::ReadSites(data);
  Check(data.n >= 1 && data.n <= core::kMaxSites);
  core::ComputeTotalArea(data, params);
  core::YearResult year;
  while (core::EvaluateNextYear(data, params, year)) {
    const int k = year.k;
    Check(k >= 0 && k <= data.n);
    // Every rule ends at its minimum or above it.
    if (k >= 3) Check(year.area >= params.minimum_for_three);
    if (k == 2) Check(year.area >= params.minimum_for_two);
    if (k == 1) Check(year.area == params.area_for_one);
    if (k == 0) Check(year.area == 0.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = InputPath();
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);

  for (const core::YearParams& params : kParams) {
    textio::OpenInput(path, 1);
    core::SiteData data(1);
    for (int pass = 0; pass < 2; ++pass) {
      try {
        ReadOnePass(data, params);
        break;
      } catch (const textio::RunErrorRaised&) {
      }
    }
    textio::CloseFiles();
  }
  return 0;
}
