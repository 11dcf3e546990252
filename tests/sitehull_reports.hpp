#pragma once
// The tables of `sitehull table` read back (CSV and JSON, the floats bit
// for bit), and the programs' reports written from them the way each
// program writes its own: the tests that compare sitehull with the real
// programs share them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "patchsum/report.hpp"
#include "tests/memory_target.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/parsenumber.hpp"
#include "textio/format/print.hpp"

namespace testing_support {

// JSON numbers read straight into float, so no double rounding comes between.
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

struct Row {
  std::string year;
  int fires;
  float area;
  float share;
  std::string rule;
  int vertices;
  double exact_area;
  int exact_vertices;
  bool legacy_hull_differs;
  friend bool operator==(const Row&, const Row&) = default;
};

inline std::string Bits(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

inline float ParseFloat(const std::string& text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
  return value;
}

// The rows of the CSV: fields split at commas, a quoted field unquoted.
inline std::vector<Row> ParseCsv(const std::string& csv) {
  std::vector<Row> rows;
  std::size_t at = csv.find("\r\n");
  // The area and the share named with their unit, by the rules.
  EXPECT_THAT(csv.substr(0, at),
              ::testing::AnyOf(
                  "year,fires,area_acres,share_fraction,rule,vertices,exact_area,exact_vertices,legacy_hull_differs",
                  "year,fires,area_ha,share_percent,rule,vertices,exact_area,exact_vertices,legacy_hull_differs"));
  for (at += 2; at < csv.size();) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; at < csv.size(); ++at) {
      const char c = csv[at];
      if (quoted) {
        if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"') {
          fields.back() += '"';
          ++at;
        } else if (c == '"') {
          quoted = false;
        } else {
          fields.back() += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.emplace_back();
      } else if (c == '\r' && csv.compare(at, 2, "\r\n") == 0) {
        at += 2;
        break;
      } else {
        fields.back() += c;
      }
    }
    EXPECT_EQ(fields.size(), 9u);
    fields.resize(9);
    EXPECT_TRUE(fields[8] == "true" || fields[8] == "false") << fields[8];
    rows.push_back(Row{fields[0], std::stoi(fields[1]), ParseFloat(fields[2]), ParseFloat(fields[3]), fields[4],
                       std::stoi(fields[5]), std::stod(fields[6]), std::stoi(fields[7]), fields[8] == "true"});
  }
  return rows;
}

struct Table {
  float total_area = 0;
  std::vector<Row> rows;
};

inline Table ParseJson(const std::string& text) {
  const FloatJson json = FloatJson::parse(text);
  const nlohmann::json doubles = nlohmann::json::parse(text);  // for the doubles
  EXPECT_EQ(json.at("area_unit").get<std::string>() + " " + json.at("share_unit").get<std::string>(),
            json.at("rules") == "patchsum" ? "acres fraction" : "hectares percent");
  Table table{json.at("total_area").get<float>(), {}};
  const bool patchsum = json.at("rules") == "patchsum";
  const char* area = patchsum ? "area_acres" : "area_ha";
  const char* share = patchsum ? "share_fraction" : "share_percent";
  for (std::size_t i = 0; i < json.at("years").size(); ++i) {
    const FloatJson& year = json.at("years").at(i);
    table.rows.push_back(Row{year.at("year"), year.at("fires"), year.at(area).get<float>(),
                             year.at(share).get<float>(), year.at("rule"), year.at("vertices"),
                             doubles.at("years").at(i).at("exact_area").get<double>(), year.at("exact_vertices"),
                             year.at("legacy_hull_differs")});
  }
  return table;
}

// The reports as the programs lay them out, from sitehull's values (line
// ends as "\n"); each year line written here, with sitehull's share rather
// than one computed again.
inline std::string PatchsumReport(const Table& table) {
  textio::testing::MemoryTarget report;
  patchsum::WriteReportHead(report, table.total_area);
  for (const Row& row : table.rows) {
    textio::Print(report)
        .Text(row.year, textio::ItemEnd::kZone)
        .Single(row.area, textio::ItemEnd::kZone)
        .Single(row.share, textio::ItemEnd::kZone)
        .Integer(static_cast<textio::INTEGER>(row.fires), textio::ItemEnd::kLine);
  }
  return report.text();
}

inline std::string HulrepReport(const Table& table) {
  textio::testing::MemoryTarget report;
  textio::Print(report).Using("TOTAL AREA = ####.##").Single(table.total_area, textio::ItemEnd::kLine);
  textio::Print(report).Text("", textio::ItemEnd::kLine);
  textio::Print(report).Text("YEAR   AREA  AREA% #FIRES", textio::ItemEnd::kLine);
  for (const Row& row : table.rows) {
    const float year = textio::Store(textio::Ext(textio::ParseNumber(row.year)));
    textio::Print(report).Using("####").Single(year, textio::ItemEnd::kJoined);
    textio::Print(report).Using("####.##").Single(row.area, textio::ItemEnd::kJoined);
    textio::Print(report).Using("####.##").Single(row.share, textio::ItemEnd::kJoined);
    textio::Print(report).Using("###").Integer(static_cast<textio::INTEGER>(row.fires), textio::ItemEnd::kLine);
  }
  return report.text();
}

inline std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace testing_support
