#pragma once
// A point layer as the source of sites and year records: its sites in the
// order of their first appearance, then every year from the first to the
// last (or --years), each with the sites that burned in it, in site order,
// labelled with the year's number.
#include <memory>
#include <string>

#include "sitehull/options.hpp"
#include "sitehull/point_layer.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

class PointLayerSource final : public SiteSource {
 public:
  explicit PointLayerSource(PointLayer layer);
  std::span<const Point> Sites() override { return layer_.sites; }
  std::span<const WrittenPoint> SitesAsWritten() override { return layer_.written; }
  bool NextYear(YearRecord& record) override;
  const Plane* OwnPlane() const override { return layer_.plane ? &*layer_.plane : nullptr; }
  std::uint64_t SiteListPlace() const override { return 0; }

 private:
  PointLayer layer_;
  std::int64_t next_year_;
  std::size_t next_fire_ = 0;
  std::string label_;
  std::vector<Point> flagged_;
  std::vector<std::uint32_t> flagged_sites_;
};

// The options that choose a layer's fields, years and plane, shared by
// every command.
const std::vector<OptionSpec>& LayerOptionSpecs();

// Reads the layer `name` with the options given (see LayerOptionSpecs),
// warnings for skipped features to standard error. Throws SiteFileError
// (line 0) for a layer or feature that cannot be taken, CrsError for its
// coordinate system.
std::unique_ptr<SiteSource> OpenPointLayerSource(const std::string& name, const OptionValues& options);

}  // namespace sitehull
