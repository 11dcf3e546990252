/* A peer of PATCHSUM for the benchmark, on a geometry library's C API: the
 * same per-year work from the same site file, in double.
 *
 *   geos_peer SITE-FILE REPORT
 *
 * Reads the site list up to its empty line, then per year record selects
 * the flagged sites, builds a multipoint of them, takes its convex hull and
 * the hull's area, applies PATCHSUM's minimums (acres from square feet: one
 * site 1, two sites distance x 3.1416 / 43560 but at least 1, three or more
 * the hull area / 43560 but at least 1) and writes one line per year: the
 * year, the area, the share of the total, the number of sites. */
#define _POSIX_C_SOURCE 200809L
#include <geos_c.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SQUARE_FEET_PER_ACRE 43560.0

static GEOSContextHandle_t context;

/* The hull area of the n points in acres, without a minimum. */
static double HullAcres(const double* xy, size_t n) {
  GEOSGeometry** points = malloc((n > 0 ? n : 1) * sizeof *points);
  for (size_t i = 0; i < n; ++i) points[i] = GEOSGeom_createPointFromXY_r(context, xy[2 * i], xy[2 * i + 1]);
  GEOSGeometry* all = GEOSGeom_createCollection_r(context, GEOS_MULTIPOINT, points, (unsigned)n);
  free(points);
  GEOSGeometry* hull = GEOSConvexHull_r(context, all);
  double area = 0;
  GEOSArea_r(context, hull, &area);
  GEOSGeom_destroy_r(context, hull);
  GEOSGeom_destroy_r(context, all);
  return area / SQUARE_FEET_PER_ACRE;
}

static double YearAcres(const double* xy, size_t n) {
  if (n == 0) return 0;
  if (n == 1) return 1;
  if (n == 2) {
    const double distance = hypot(xy[0] - xy[2], xy[1] - xy[3]);
    return fmax(distance * 3.1416 / SQUARE_FEET_PER_ACRE, 1);
  }
  return fmax(HullAcres(xy, n), 1);
}

/* The length of the line without its CR LF. */
static size_t Trimmed(const char* line, size_t length) {
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  return length;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: geos_peer SITE-FILE REPORT\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  if (in == NULL || out == NULL) {
    perror("geos_peer");
    return 1;
  }
  context = GEOS_init_r();
  char* line = NULL;
  size_t capacity = 0;
  ssize_t read;
  size_t n = 0, room = 16;
  double* sites = malloc(2 * room * sizeof *sites);
  while ((read = getline(&line, &capacity, in)) > 0 && Trimmed(line, (size_t)read) > 0) {
    if (n == room) sites = realloc(sites, 2 * (room *= 2) * sizeof *sites);
    char* end;
    sites[2 * n] = strtod(line, &end);
    sites[2 * n + 1] = strtod(end, NULL);
    ++n;
  }
  const double total = HullAcres(sites, n);
  fprintf(out, "TOTAL AREA = %.7g\r\n\r\nYEAR AREA AREA/TOTAL # FIRES\r\n", total);
  double* flagged = malloc(2 * (n > 0 ? n : 1) * sizeof *flagged);
  while ((read = getline(&line, &capacity, in)) > 0) {
    const size_t length = Trimmed(line, (size_t)read);
    line[length] = '\0';
    /* Field 1, then one flag per site. */
    char* p = line;
    while (*p == ' ') ++p;
    const char* year = p;
    while (*p != ' ' && *p != '\0') ++p;
    if (*p != '\0') *p++ = '\0';
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      while (*p == ' ') ++p;
      if (p[0] == '1' && (p[1] == ' ' || p[1] == '\0')) {
        flagged[2 * k] = sites[2 * i];
        flagged[2 * k + 1] = sites[2 * i + 1];
        ++k;
      }
      while (*p != ' ' && *p != '\0') ++p;
    }
    const double area = YearAcres(flagged, k);
    fprintf(out, "%s %.7g %.7g %zu\r\n", year, area, area / total, k);
  }
  free(flagged);
  free(sites);
  free(line);
  GEOS_finish_r(context);
  fclose(in);
  return fclose(out) == 0 ? 0 : 1;
}
