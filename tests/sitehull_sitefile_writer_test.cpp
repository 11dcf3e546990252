// The site file that import writes: the programs' own reader takes back
// exactly the coordinates written, in their shortest text, and the file has
// the lines and flags the programs expect.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <random>

#include "sitehull/sitefile_writer.hpp"
#include "textio/arith/arith.hpp"
#include "textio/format/parsenumber.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using sitehull::CoordinateText;

// Parses with textio's own reader instead of std::from_chars, so the round trip below tests the
// parser the site file has to satisfy.
float ReadBack(const std::string& text) { return textio::Store(textio::Ext(textio::ParseNumber(text))); }

TEST(CoordinateText, ShortestTextsOfTypicalValues) {
  // Negative zero is written as "0" and loses its sign, so it could not pass the bit-for-bit
  // comparison of the next test.
  const std::pair<float, const char*> cases[] = {
      {2189836.2f, "2189836.2"}, {-0.5f, "-0.5"}, {1e10f, "1e+10"}, {-0.0f, "0"}, {0.0f, "0"},
      {551234.56f, "551234.56"}, {4181234.5f, "4181234.5"}, {3.4028235e38f, "3.4028235e+38"}, {1e-30f, "1e-30"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(CoordinateText(value), text) << value;
}

// Floats at map magnitudes (state-plane feet, UTM metres), near powers of
// two and over the whole normal range: each text reads back bit for bit.
TEST(CoordinateText, ReadsBackAsTheStoredFloat) {
  std::mt19937 random(20);
  std::uniform_real_distribution<double> feet(1.5e6, 2.5e6), metres(3.9e6, 4.3e6), small(-1000, 1000);
  // Drawing bit patterns instead of values spreads the floats over all exponents. The bounds are
  // the smallest normal and the largest finite float, so zeros, subnormals, infinities and NaNs
  // stay out.
  std::uniform_int_distribution<std::uint32_t> bits(0x00800000u, 0x7F7FFFFFu);
  std::vector<float> values;
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<float>(feet(random)));
    values.push_back(static_cast<float>(metres(random)));
    values.push_back(static_cast<float>(small(random)));
    values.push_back(std::bit_cast<float>(bits(random)) * (i % 2 ? 1.0f : -1.0f));
  }
  // The gap between floats halves just below a power of two, so the neighbours on its two sides
  // lie at different distances. These exponents keep both neighbours normal.
  for (int e = -120; e < 120; ++e) {
    const float power = std::ldexp(1.0f, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0f), std::nextafter(power, 1e38f)});
  }
  for (const float value : values) {
    const std::string text = CoordinateText(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(ReadBack(text)), std::bit_cast<std::uint32_t>(value)) << text;
    char shortest[48];
    // to_chars without a format gives the shortest text that reads back, and it writes no
    // terminating null, so the length comes from the end pointer.
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    EXPECT_LE(text.size(), static_cast<std::size_t>(end - shortest)) << text;
  }
}

TEST(SiteFileWriter, LinesFlagsAndTheEmptyLine) {
  const testing_support::ScratchDir dir;
  const std::string name = (dir.path() / "out.dat").string();
  sitehull::Output out(name, std::nullopt);
  sitehull::SiteFileWriter writer(out);
  const std::vector<core::Point> sites{{0, 0}, {3000, 500.5f}, {-2500.25f, 3000}};
  writer.Sites(sites);
  // Zero-based indices into the sites, which the writer expands to one flag per site: {2} becomes
  // "0 0 1", and an empty list still gives three zeros.
  const std::vector<std::uint32_t> all{0, 1, 2}, last{2}, none;
  writer.Year("1990", all);
  writer.Year("1991", none);
  writer.Year("1992", last);
  out.Commit();
  EXPECT_EQ(dir.Read("out.dat"),
            "0 0\r\n3000 500.5\r\n-2500.25 3000\r\n\r\n1990 1 1 1\r\n1991 0 0 0\r\n1992 0 0 1\r\n");
}

TEST(SiteFileWriter, MoreSitesThanTheProgramsRead) {
  const testing_support::ScratchDir dir;
  sitehull::Output out((dir.path() / "out.dat").string(), std::nullopt);
  sitehull::SiteFileWriter writer(out);
  std::vector<core::Point> sites(99);
  EXPECT_NO_THROW(writer.Sites(sites));
  sites.resize(100);
  // Caught by hand because the error's fields are checked too; FAIL keeps a missing exception from
  // passing silently.
  try {
    writer.Sites(sites);
    FAIL() << "100 sites written";
  } catch (const sitehull::SiteLimitError& error) {
    EXPECT_EQ(error.sites, 100u);
    EXPECT_EQ(error.limit, 99);
  }
}

}  // namespace
