// Drives the whole reading protocol over arbitrary bytes: the site list, the
// total area and every year record with both programs' year parameters. A
// run-time error is an answer; a crash, a sanitizer report, a hang or a
// broken invariant is a fault. After a first error the reading restarts once
// at the next unread line, as an interactive run does after a trapped error.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/sitefile.hpp"
#include "core/year.hpp"
#include "textio/files/files.hpp"

namespace {

using core::INTEGER;
using core::PointArray;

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
    core::PatchsumYearParams(),
    core::HulrepYearParams(10000.0f),
    core::HulrepYearParams(107639.1f),
};

// One site list and its years; returns normally at the end of the file.
void ReadOnePass(core::SiteReader& reader, std::string& line, core::FieldArray& fields) {
  PointArray sites, work;
  core::Point scratch;
  reader.ReadLine(line);
  const INTEGER n = core::ReadSiteList(reader, line, sites, work, fields);
  Check(n >= 1 && n <= core::kMaxSites);
  for (const core::YearParams& params : kParams) {
    PointArray copy = work;
    core::TotalArea(n, copy, scratch, params.unit_divisor);
  }
  while (reader.NextYearRecord(line)) {
    const INTEGER k = core::SelectFlaggedSites(n, sites, line, fields, work);
    Check(k >= 0 && k <= n);
    for (const core::YearParams& params : kParams) {
      PointArray copy = work;
      const float area = core::EvaluateYear(k, copy, scratch, params);
      // Every rule ends at its minimum or above it.
      if (k >= 3) Check(area >= params.minimum_for_three);
      if (k == 2) Check(area >= params.minimum_for_two);
      if (k == 1) Check(area == params.area_for_one);
      if (k == 0) Check(area == 0.0f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = InputPath();
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
  std::fclose(file);

  textio::OpenInput(path, 1);
  core::SiteReader reader(1);
  std::string line;
  core::FieldArray fields;
  for (int pass = 0; pass < 2; ++pass) {
    try {
      ReadOnePass(reader, line, fields);
      break;
    } catch (const textio::RunErrorSignal&) {
    }
  }
  textio::CloseFiles();
  return 0;
}
