// exact_area against Shapely's convex_hull.area (GEOS, through Debian's
// python3-shapely) on the very doubles that the site file's decimals read
// as: the fixtures, and 10,000 generated site files of every kind the core's
// tests generate (map magnitudes in feet and metres, clouds, near-lines,
// level rows, repeats, pairs), every total and every year.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sitehull/evaluate.hpp"
#include "sitehull/sitefile_source.hpp"
#include "tests/random_sites.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using testing_support::ScratchDir;

// Each year's sites as written and its exact_area in square units.
class Collect final : public sitehull::YearSink {
 public:
  explicit Collect(std::ostream& batch) : batch_(batch) {}
  void Sites(const sitehull::SiteSet& sites) override {
    sites_.assign(sites.sites_as_written.begin(), sites.sites_as_written.end());
    Write(sites.exact_total_area, sites_);
  }
  void Year(const sitehull::YearView& year) override {
    std::vector<core::WrittenPoint> flagged;
    for (std::uint32_t i : year.flagged_sites) flagged.push_back(sites_[i]);
    Write(year.exact_area, flagged);
  }
  std::size_t hulls = 0;

 private:
  // One line: the area in square metres (hectares times 10^4), then the
  // points, each coordinate in the 17 digits that give its double back.
  void Write(double hectares, const std::vector<core::WrittenPoint>& points) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", hectares * 10000);
    batch_ << text;
    for (const core::WrittenPoint& p : points) {
      std::snprintf(text, sizeof text, " %.17g,%.17g", p.x, p.y);
      batch_ << text;
    }
    batch_ << '\n';
    ++hulls;
  }
  std::ostream& batch_;
  std::vector<core::WrittenPoint> sites_;
};

// For each hull: the area of Shapely's own hull vertices in exact rationals
// must be exact_area (to the rounding of the test's ×10^4), and Shapely's
// floating-point area must agree to 1e-12 of the larger of the area and of
// the products its shoelace sums: at map magnitudes and on near-lines GEOS's
// double sum is off by more than 1e-12 of a small area (by 1.6e-12 of a UTM
// hull, 7e-9 of a sliver), while exact_area is not.
constexpr const char* kShapely = R"py(
import sys
from fractions import Fraction
from shapely.geometry import MultiPoint
told = 0
for number, line in enumerate(open(sys.argv[1]), 1):
    words = line.split()
    exact = float(words[0])
    points = [tuple(map(float, w.split(','))) for w in words[1:]]
    hull = MultiPoint(points).convex_hull if points else None
    area = hull.area if hull is not None else 0.0
    ring = list(hull.exterior.coords) if hull is not None and hull.geom_type == 'Polygon' else []
    x0, y0 = (Fraction(ring[0][0]), Fraction(ring[0][1])) if ring else (0, 0)
    terms = [(Fraction(a[0]) - x0) * (Fraction(b[1]) - y0) - (Fraction(b[0]) - x0) * (Fraction(a[1]) - y0)
             for a, b in zip(ring, ring[1:])]
    rational = float(abs(sum(terms)) / 2)
    # GEOS sums (x[i] - x[0]) * (y[i+1] - y[i-1]): its rounding grows with
    # the size of those products, not with the area.
    scale = max([area] + [abs(ring[i][0] - ring[0][0]) * (abs(ring[i + 1][1]) + abs(ring[i - 1][1])) / 2
                          for i in range(1, len(ring) - 1)])
    if abs(exact - rational) > 1e-15 * rational or abs(exact - area) > 1e-12 * scale:
        told += 1
        if told <= 20:
            print(f"line {number}: exact {exact!r}, Shapely's hull exactly {rational!r}, its area {area!r}")
print(f"hulls that differ: {told}")
)py";

// The site file evaluated as sitehull does (HULREP's rules in metres, so
// that exact_area is in hectares of the coordinates' squares).
bool Evaluate(const std::filesystem::path& file, Collect& collect) {
  const sitehull::Rules rules = sitehull::MakeRules(sitehull::RuleSet::kHulrep, sitehull::Unit::kMetres);
  try {
    const auto source = sitehull::OpenSiteFileSource(file.string());
    sitehull::EvaluateYears(*source, rules, collect);
    return true;
  } catch (const sitehull::SiteFileError&) {
    return false;  // beyond what the programs can evaluate: no numbers at all
  }
}

// A generated site file: the sites, then a few years flagging some of them.
std::string SiteFileText(testing_support::RandomSites& random) {
  const std::vector<testing_support::Site> sites = random.Sites(std::max(1, random.Count()));
  std::string text;
  for (const auto& site : sites) text += site.x.text + " " + site.y.text + "\r\n";
  text += "\r\n";
  for (int year = 0; year < 4; ++year) {
    text += std::to_string(1990 + year);
    for (std::size_t i = 0; i < sites.size(); ++i) text += random.Uniform(0, 2) == 0 ? " 0" : " 1";
    text += "\r\n";
  }
  return text;
}

TEST(SitehullShapely, ExactAreaIsShapelysHullArea) {
  ScratchDir dir;
  std::ofstream batch(dir.path() / "hulls.txt");
  Collect collect(batch);
  std::size_t files = 0;
  const std::string fixtures = std::string(SITEHULL_SOURCE_DIR) + "/tests/fixtures";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
    if (entry.path().extension() == ".sites") files += Evaluate(entry.path(), collect);
  }
  files += Evaluate(std::string(SITEHULL_SOURCE_DIR) + "/examples/sites.dat", collect);
  testing_support::RandomSites random(2112);
  const long count = testing_support::CaseCount("SITEHULL_SHAPELY_FILES", 10000);
  std::size_t evaluated = 0;
  for (long i = 0; i < count; ++i) {
    dir.Write("sites.dat", SiteFileText(random));
    evaluated += Evaluate(dir.path() / "sites.dat", collect);
  }
  batch.close();
  // Most generated files are in the programs' range; a few are beyond it.
  EXPECT_GT(evaluated, static_cast<std::size_t>(count) * 8 / 10);
  EXPECT_GE(files, 8u);
  dir.Write("hull_areas.py", kShapely);  // not shapely.py, which would hide the module
  // Debian's python3, the one that has python3-shapely.
  const auto result = testing_support::RunProgram("/usr/bin/python3", {"hull_areas.py", "hulls.txt"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "hulls that differ: 0\n");
  RecordProperty("hulls", static_cast<int>(collect.hulls));
}

}  // namespace
