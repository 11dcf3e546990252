#pragma once
// What the sitehull tests share: running the built program, and site files
// generated with real map magnitudes (state-plane feet, UTM metres) and
// fractions, where the rounding of the stored values shows.
#include <random>
#include <string>
#include <vector>

#include "tests/run_program.hpp"

namespace testing_support {

inline const std::string kSitehull = BuiltProgram("sitehull/sitehull");

inline ProgramResult RunSitehull(const std::vector<std::string>& args, const std::filesystem::path& dir,
                                 const std::string& input = "", const std::function<void()>& in_child = {}) {
  return RunProgram(kSitehull, args, dir, input, in_child);
}

// Where the generated sites lie and how the year records flag them.
struct GeneratedFile {
  unsigned seed;
  int sites;           // 1 to 99
  int years;
  double origin_x, origin_y;  // map magnitudes: feet near (2100000, 650000), metres near (500000, 4000000)
  double spread;       // the sites' extent around the origin
  bool clustered;      // four tight clusters instead of one wide scatter
};

// A site file with CR LF line ends: coordinates with two decimals, year
// records from 1950 on with about a third of the sites flagged, and now and
// then none, one or two, short records that inherit flags, and text years.
inline std::string GenerateSiteFile(const GeneratedFile& file) {
  std::mt19937 random(file.seed);
  std::uniform_real_distribution<double> wide(-file.spread / 2, file.spread / 2);
  std::normal_distribution<double> near(0, file.spread / 40);
  const double centres[4][2] = {{-0.3, -0.2}, {0.25, -0.25}, {-0.1, 0.28}, {0.35, 0.15}};
  std::string text;
  char buffer[64];
  for (int i = 0; i < file.sites; ++i) {
    double x = wide(random), y = wide(random);
    if (file.clustered) {
      x = centres[i % 4][0] * file.spread + near(random);
      y = centres[i % 4][1] * file.spread + near(random);
    }
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f\r\n", file.origin_x + x, file.origin_y + y);
    text += buffer;
  }
  text += "\r\n";
  std::uniform_int_distribution<int> pick(0, 9), site(0, file.sites - 1);
  for (int year = 0; year < file.years; ++year) {
    std::string line = std::to_string(1950 + year);
    if (year % 11 == 7) line += "a";  // a year field that is not a plain number
    std::vector<bool> flags(static_cast<std::size_t>(file.sites));
    const int kind = pick(random);
    if (kind == 0) {
      // none
    } else if (kind <= 2) {
      for (int n = 0; n < kind; ++n) flags[static_cast<std::size_t>(site(random))] = true;
    } else {
      for (std::size_t s = 0; s < flags.size(); ++s) flags[s] = pick(random) < 3;
    }
    // Now and then a short record: the missing flags are the earlier line's.
    const int written = (year % 13 == 5) ? file.sites / 2 : file.sites;
    for (int s = 0; s < written; ++s) line += flags[static_cast<std::size_t>(s)] ? " 1" : " 0";
    text += line + "\r\n";
  }
  return text;
}

}  // namespace testing_support
