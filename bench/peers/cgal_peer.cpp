// A peer of PATCHSUM for the benchmark, on an exact-predicate geometry
// kernel: the same per-year work from the same site file, in double.
//
//   cgal_peer SITE-FILE REPORT
//
// Reads the site list up to its empty line, then per year record selects
// the flagged sites, takes their convex hull (Akl-Toussaint) and its area
// (polygon_area_2), applies PATCHSUM's minimums (acres from square feet:
// one site 1, two sites distance x 3.1416 / 43560 but at least 1, three or
// more the hull area / 43560 but at least 1) and writes one line per year:
// the year, the area, the share of the total, the number of sites.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/ch_akl_toussaint.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;

constexpr double kSquareFeetPerAcre = 43560;

// The hull area of `points` in acres, without a minimum.
double HullAcres(const std::vector<Point>& points, std::vector<Point>& hull) {
  hull.clear();
  CGAL::ch_akl_toussaint(points.begin(), points.end(), std::back_inserter(hull));
  if (hull.size() < 3) return 0;
  return CGAL::polygon_area_2(hull.begin(), hull.end(), Kernel()) / kSquareFeetPerAcre;
}

double YearAcres(const std::vector<Point>& points, std::vector<Point>& hull) {
  switch (points.size()) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2: {
      const double distance = std::sqrt(CGAL::to_double(CGAL::squared_distance(points[0], points[1])));
      return std::fmax(distance * 3.1416 / kSquareFeetPerAcre, 1);
    }
    default:
      return std::fmax(HullAcres(points, hull), 1);
  }
}

// The line without its CR LF.
std::size_t Trimmed(const char* line, std::size_t length) {
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cgal_peer SITE-FILE REPORT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::FILE* out = std::fopen(argv[2], "wb");
  if (in == nullptr || out == nullptr) {
    std::perror("cgal_peer");
    return 1;
  }
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t read;
  std::vector<Point> sites, flagged, hull;
  while ((read = getline(&line, &capacity, in)) > 0 && Trimmed(line, static_cast<std::size_t>(read)) > 0) {
    char* end;
    const double x = std::strtod(line, &end);
    const double y = std::strtod(end, nullptr);
    sites.emplace_back(x, y);
  }
  const double total = HullAcres(sites, hull);
  std::fprintf(out, "TOTAL AREA = %.7g\r\n\r\nYEAR AREA AREA/TOTAL # FIRES\r\n", total);
  while ((read = getline(&line, &capacity, in)) > 0) {
    const std::size_t length = Trimmed(line, static_cast<std::size_t>(read));
    line[length] = '\0';
    // Field 1, then one flag per site.
    char* p = line;
    while (*p == ' ') ++p;
    const char* year = p;
    while (*p != ' ' && *p != '\0') ++p;
    if (*p != '\0') *p++ = '\0';
    flagged.clear();
    for (const Point& site : sites) {
      while (*p == ' ') ++p;
      if (p[0] == '1' && (p[1] == ' ' || p[1] == '\0')) flagged.push_back(site);
      while (*p != ' ' && *p != '\0') ++p;
    }
    const double area = YearAcres(flagged, hull);
    std::fprintf(out, "%s %.7g %.7g %zu\r\n", year, area, area / total, flagged.size());
  }
  std::free(line);
  std::fclose(in);
  return std::fclose(out) == 0 ? 0 : 1;
}
