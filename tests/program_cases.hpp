#pragma once
// The frame of the programs' end-to-end tables: each case runs a built
// program in a fresh directory on a site file, with answers on standard
// input and no terminal, and compares its exit status, its standard output
// and its report file. A test file lists its cases and instantiates
//   INSTANTIATE_TEST_SUITE_P(Name, ProgramRun, ::testing::Values(...), CaseName);
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/run_program.hpp"

namespace testing_support {

struct ProgramCase {
  std::string label;
  std::string program;                  // under the build directory
  std::string sites;                    // the site file's bytes, or kNoSiteFile
  std::vector<std::string> args;
  std::string input;                    // standard input: the answers
  std::string report_name;              // the report file looked at afterwards
  int status = 0;
  std::string output_pattern;           // standard output, a regular expression
  std::optional<std::string> report;    // its bytes afterwards; nullopt: no such file
  std::string sites_name = "sites.dat";
  std::optional<std::string> old_report = std::nullopt;  // a file of the report's name before the run
};

inline const std::string kNoSiteFile = "-";

// How the test framework names a case in its messages.
inline void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.label; }

// A run that ends normally, silent on standard output, with the report in
// tests/fixtures/FIXTURE.expected for the site file FIXTURE.sites.
inline ProgramCase Golden(std::string label, std::string program, const std::string& fixture,
                          std::vector<std::string> args, std::string input, std::string report_name) {
  return {std::move(label), std::move(program), ReadFixture(fixture + ".sites"), std::move(args),
          std::move(input), std::move(report_name), 0, "", ReadFixture(fixture + ".expected")};
}

// A run that ends with the fatal error report (status 1).
inline ProgramCase Fatal(std::string label, std::string program, std::string sites,
                         std::vector<std::string> args, std::string input, std::string report_name,
                         std::string output_pattern, std::optional<std::string> report) {
  return {std::move(label), std::move(program), std::move(sites), std::move(args), std::move(input),
          std::move(report_name), 1, std::move(output_pattern), std::move(report)};
}

class ProgramRun : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramRun, StatusOutputAndReport) {
  const ProgramCase& c = GetParam();
  ScratchDir dir;
  if (c.sites != kNoSiteFile) dir.Write(c.sites_name, c.sites);
  if (c.old_report) dir.Write(c.report_name, *c.old_report);
  const ProgramResult result = RunProgram(BuiltProgram(c.program), c.args, dir.path(), c.input);
  EXPECT_EQ(result.status, c.status) << result.out;
  if (c.output_pattern.empty()) {
    EXPECT_EQ(result.out, "");
  } else {
    EXPECT_THAT(result.out, ::testing::MatchesRegex(c.output_pattern));
  }
  if (c.report) {
    EXPECT_EQ(dir.Read(c.report_name), *c.report);
  } else {
    EXPECT_FALSE(dir.Exists(c.report_name));
  }
}

inline std::string CaseName(const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.label; }

}  // namespace testing_support
