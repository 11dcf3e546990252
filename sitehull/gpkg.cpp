/*
 * Writes the sites, the total hull and the years into a GeoPackage through GDAL, then streams the
 * finished file into the output. The calls must come in order: Sites creates the file, opens the
 * transaction and makes the layers, Year adds at most one feature to the layer that fits its
 * shape, and End commits, closes and copies. Failed GDAL calls are turned into a FileError by
 * Fail, and the scratch directory goes with the writer, whether or not End was reached.
 */
#include "sitehull/gpkg.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <filesystem>
#include <variant>

#include "sitehull/files.hpp"
#include "sitehull/gdal.hpp"
#include "sitehull/plane.hpp"
#include "sitehull/year_columns.hpp"
#include "textio/run/syscall.hpp"

namespace sitehull {
namespace {

// A directory of its own in TemporaryDirectory() ($TMPDIR, or /tmp),
// removed with what it holds.
class ScratchDirectory {
 public:
  // mkdtemp writes the final name into `pattern` itself, so path_ is taken from it only after the
  // call succeeded. When this throws, the destructor does not run, and there is no directory to
  // remove.
  ScratchDirectory() {
    const std::string directory = TemporaryDirectory();
    std::string pattern = directory + "/sitehull-gpkg-XXXXXX";
    // Named by where it was to be made: mkdtemp leaves letters of its own
    // in a pattern that failed.
    if (!::mkdtemp(pattern.data())) throw SystemError("a temporary directory in " + directory, errno);
    path_ = pattern;
  }
  ~ScratchDirectory() {
    // The overload with an error code is needed here: an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The year layers by the number of points in a year's shape.
enum YearLayer { kPoints, kStrips, kHulls };

// A field's type for each kind of value of the year's columns (a flag is
// an integer of the boolean subtype, as GeoPackage keeps it).
struct Kind {
  OGRFieldType type;
  OGRFieldSubType subtype = OFSTNone;
};
struct FieldType {
  Kind operator()(std::string_view) const { return {OFTString}; }
  Kind operator()(long long) const { return {OFTInteger64}; }
  Kind operator()(float) const { return {OFTReal}; }
  Kind operator()(double) const { return {OFTReal}; }
  Kind operator()(bool) const { return {OFTInteger, OFSTBoolean}; }
  Kind operator()(std::monostate) const { return {OFTReal}; }  // a share that is not there
};

// Writes one value into field `index` of the feature. It is the counterpart of FieldType: each
// overload sets a value that suits the field type chosen there, so the two change together.
struct FieldValue {
  OGRFeature& feature;
  int index;
  // A string_view need not end in a null character, which SetField expects, hence the copy into a
  // string.
  void operator()(std::string_view text) const { feature.SetField(index, std::string(text).c_str()); }
  void operator()(long long number) const { feature.SetField(index, static_cast<GIntBig>(number)); }
  // Widening keeps the float's exact value: 0.1f is stored as about 0.10000000149, not as 0.1.
  void operator()(float number) const { feature.SetField(index, static_cast<double>(number)); }
  void operator()(double number) const { feature.SetField(index, number); }
  void operator()(bool flag) const { feature.SetField(index, flag ? 1 : 0); }
  // A missing share becomes NULL in the table, which a reader can tell from a share of 0.
  void operator()(std::monostate) const { feature.SetFieldNull(index); }
};

OGRPoint PointOf(const Point& p) { return OGRPoint(p.x, p.y); }

// A ring must end where it begins, so the first vertex is added again: a triangle gives four
// points. The shape must not be empty; callers here pass three vertices or more.
OGRPolygon PolygonOf(std::span<const Point> shape) {
  OGRLinearRing ring;
  for (const Point& p : shape) ring.addPoint(p.x, p.y);
  ring.addPoint(shape[0].x, shape[0].y);
  OGRPolygon polygon;
  // addRing stores a copy, so the local ring may go out of scope.
  polygon.addRing(&ring);
  return polygon;
}

OGRLineString LineOf(std::span<const Point> shape) {
  OGRLineString line;
  for (const Point& p : shape) line.addPoint(p.x, p.y);
  return line;
}

class GeoPackageWriter final : public YearSink {
 public:
  GeoPackageWriter(Output& out, const Rules& rules, const Plane& plane) : out_(out), rules_(rules) {
    UseGdal();
    srs_.importFromWkt((plane.HasSystem() ? plane.wkt : LocalSystemWkt(plane.unit)).c_str());
    // Keeps x before y in every geometry, even where the system's definition lists northing or
    // latitude first. Without it such a system could have its axes swapped.
    srs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }
  // Closes a dataset that End did not get to, while the scratch directory still exists. After End
  // the pointer is already empty and this does nothing.
  ~GeoPackageWriter() override { dataset_.reset(); }

  void Sites(const SiteSet& set) override {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (!driver) throw SinkError{"GDAL has no GeoPackage driver"};
    file_ = (scratch_.path() / "sitehull.gpkg").string();
    // No width, height or bands: the dataset holds only vector layers.
    dataset_.reset(driver->Create(file_.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset_) Fail("cannot be created");
    // One transaction for the whole file: a GeoPackage is an SQLite
    // database, which would otherwise commit every feature on its own.
    if (dataset_->StartTransaction() != OGRERR_NONE) Fail("cannot be written");

    OGRLayer& sites = NewLayer("sites", wkbPoint);
    AddField(sites, "site", {OFTInteger64});
    for (std::size_t i = 0; i < set.sites.size(); ++i) {
      OGRFeature feature(sites.GetLayerDefn());
      // Sites are numbered from 1, so set.sites[0] is site 1.
      feature.SetField(0, static_cast<GIntBig>(i + 1));
      const OGRPoint point = PointOf(set.sites[i]);
      // SetGeometry clones the geometry, so the local point is free to go; the same holds for the
      // polygons and lines below.
      feature.SetGeometry(&point);
      Add(sites, feature);
    }

    OGRLayer& total = NewLayer("total_hull", wkbPolygon);
    AddField(total, "area_" + std::string(rules_.area_symbol), {OFTReal});
    AddField(total, "vertices", {OFTInteger64});
    AddField(total, "exact_area", {OFTReal});
    AddField(total, "exact_vertices", {OFTInteger64});
    // With fewer than three vertices there is no polygon to store. The layer and its fields still
    // exist, only without a feature.
    if (set.total_hull.size() >= 3) {
      OGRFeature feature(total.GetLayerDefn());
      feature.SetField(0, static_cast<double>(set.total_area));
      feature.SetField(1, static_cast<GIntBig>(set.total_hull.size()));
      feature.SetField(2, set.exact_total_area);
      feature.SetField(3, static_cast<GIntBig>(set.exact_total_hull.size()));
      const OGRPolygon polygon = PolygonOf(set.total_hull);
      feature.SetGeometry(&polygon);
      Add(total, feature);
    }

    // The slots of years_ are filled by YearLayer value, which is how Year looks them up.
    years_[kHulls] = &NewLayer("year_hulls", wkbPolygon);
    years_[kStrips] = &NewLayer("year_strips", wkbLineString);
    years_[kPoints] = &NewLayer("year_points", wkbPoint);
    // Each column's type is the kind of value it holds, whatever the year.
    const auto names = YearColumns(rules_);
    // The empty view serves only to learn the kind of each value; kinds[i] belongs to names[i]. A
    // share that is absent here still gives a real field, the same type as a share that is
    // present.
    const auto kinds = YearValues(YearView{});
    // All three layers get the same fields in the same order, so Year can address a field by its
    // position in YearValues.
    for (OGRLayer* layer : years_) {
      for (std::size_t i = 0; i < names.size(); ++i) AddField(*layer, names[i], std::visit(FieldType{}, kinds[i]));
    }
  }

  void Year(const YearView& year) override {
    if (year.shape.empty()) return;
    // Four vertices go to the hulls, two to the strips and one to the points; the empty shape has
    // already returned above.
    const YearLayer kind = year.shape.size() >= 3 ? kHulls : year.shape.size() == 2 ? kStrips : kPoints;
    OGRLayer& layer = *years_[kind];
    const auto values = YearValues(year);
    OGRFeature feature(layer.GetLayerDefn());
    for (std::size_t i = 0; i < values.size(); ++i) std::visit(FieldValue{feature, static_cast<int>(i)}, values[i]);
    if (kind == kHulls) {
      const OGRPolygon polygon = PolygonOf(year.shape);
      feature.SetGeometry(&polygon);
    } else if (kind == kStrips) {
      const OGRLineString line = LineOf(year.shape);
      feature.SetGeometry(&line);
    } else {
      const OGRPoint point = PointOf(year.shape[0]);
      feature.SetGeometry(&point);
    }
    Add(layer, feature);
  }

  void End() override {
    if (dataset_->CommitTransaction() != OGRERR_NONE) Fail("cannot be written");
    // Closing writes the file whole; then it becomes the output.
    CPLErrorReset();
    // release() gives up ownership first, so that the destructor does not close the dataset again.
    // A failure while closing is read from GDAL's last error, which is why that was cleared just
    // before.
    GDALClose(dataset_.release());
    if (CPLGetLastErrorType() >= CE_Failure) Fail("cannot be written");
    CopyIntoOutput();
  }

 private:
  // Must be called straight after the failing GDAL call, because the reason comes from GDAL's own
  // error state. Since it never returns, callers can use the checked pointer right after it.
  [[noreturn]] void Fail(const std::string& what) {
    throw FileError{file_, "the GeoPackage " + what + ": " + GdalMessage("GDAL gives no reason")};
  }

  // The layer belongs to the dataset, so the reference is good only until End closes it.
  OGRLayer& NewLayer(const char* name, OGRwkbGeometryType type) {
    OGRLayer* layer = dataset_->CreateLayer(name, &srs_, type, nullptr);
    if (!layer) Fail(std::string("layer ") + name + " cannot be created");
    return *layer;
  }

  void AddField(OGRLayer& layer, const std::string& name, Kind kind) {
    OGRFieldDefn field(name.c_str(), kind.type);
    field.SetSubType(kind.subtype);
    if (layer.CreateField(&field) != OGRERR_NONE) Fail("field " + name + " cannot be created");
  }

  void Add(OGRLayer& layer, OGRFeature& feature) {
    if (layer.CreateFeature(&feature) != OGRERR_NONE) Fail("cannot be written");
  }

  // Runs only once the dataset is closed; before that, parts of the file may not have reached the
  // disk.
  void CopyIntoOutput() {
    const int fd = textio::sys::Open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SystemError(file_, errno);
    const bool read = AppendRest(fd, out_);
    // close may overwrite errno, so the reason for a failed copy is saved before it.
    const int error = errno;
    ::close(fd);
    if (!read) throw SystemError(file_, error);
  }

  Output& out_;
  const Rules& rules_;
  OGRSpatialReference srs_;
  // Declared before dataset_, so it is destroyed after it: the directory must not be removed under
  // an open dataset.
  ScratchDirectory scratch_;
  std::string file_;
  GDALDatasetUniquePtr dataset_;
  // Null until Sites has run; Year dereferences them without a check.
  OGRLayer* years_[3] = {};
};

}  // namespace

// The writer keeps references to the output and the rules, which must outlive it. The plane is
// read only while the writer is constructed.
std::unique_ptr<YearSink> MakeGeoPackageWriter(const SinkContext& context) {
  return std::make_unique<GeoPackageWriter>(context.out, context.rules, context.plane);
}

}  // namespace sitehull
