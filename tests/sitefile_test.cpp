#include "core/sitefile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/year.hpp"
#include "patchsum/params.hpp"
#include "textio/files/files.hpp"
#include "tests/error_of.hpp"
#include "tests/scratch_dir.hpp"

namespace core {
namespace {

struct Case {
  const char* what;
  std::string bytes;
  std::string transcript;  // what Transcript writes down for the bytes
};

// A site file in a directory of its own (short names: they are matched in
// their 8.3 form).
class SiteFileTest : public testing::Test {
 protected:
  void SetUp() override { path_ = scratch_.path().string() + "/SITES.DAT"; }
  void TearDown() override { textio::CloseFiles(); }

  void Open(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    textio::OpenInput(path_, 1);
  }

  static std::string Text(Point p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g,%g)", p.x, p.y);
    return buf;
  }

  // Reads the whole file as the programs do, with the total area between
  // the site list and the years, and writes down what it saw:
  // "N=2 (0,0) (1,2) | 1990: (0,0) | 1991: | error 62". An error in the
  // site list leaves out the N part. Each year's sites are written down as
  // selected, in site order, before the year evaluation reorders them.
  std::string Transcript(const std::string& bytes) {
    Open(bytes);
    const YearParams params = patchsum::MakeYearParams();
    SiteData data(1);
    std::string out;
    try {
      ReadFirstLine(data);
      ReadSites(data);
      out += "N=" + std::to_string(data.n);
      for (int i = 1; i <= data.n; ++i) out += " " + Text(data.sites(i));
      ComputeTotalArea(data, params);
      YearResult year;
      while (SelectNextYear(data, year)) {
        out += " | " + std::string(year.field1) + ":";
        for (int i = 1; i <= year.k; ++i) out += " " + Text(data.work(i));
        for (int i = year.k + 1; i <= PointArray::kCapacity; ++i) {
          if (!(data.work(i) == Point{0, 0})) ADD_FAILURE() << "Work(" << i << ") not cleared";
        }
        EvaluateYear(year.k, data.work, data.scratch, params);
      }
    } catch (const textio::RunErrorRaised& e) {
      out += " | error " + std::to_string(e.number);
    }
    return out;
  }

  // The same reading into a store of any size and Fields without a limit
  // (sitehull's), written down the same way.
  std::string TranscriptAnyCount(const std::string& bytes) {
    Open(bytes);
    Fields fields(kUnboundedFields);
    SiteReader reader(1, fields);
    GrowingSites store;
    std::string line;
    std::string out;
    try {
      reader.ReadLine(line);
      const std::size_t n = ReadSiteList(reader, line, store);
      out += "N=" + std::to_string(n);
      for (const Point& site : store.Sites()) out += " " + Text(site);
      while (reader.NextYearRecord(line)) {
        const std::size_t k = SelectFlaggedSites(store.Sites(), line, fields, store.Work());
        out += " | " + std::string(fields.First()) + ":";
        for (std::size_t i = 0; i < k; ++i) out += " " + Text(store.Work()[i]);
        for (std::size_t i = k; i < store.Work().size(); ++i) {
          if (!(store.Work()[i] == Point{0, 0})) ADD_FAILURE() << "Work[" << i << "] not cleared";
        }
      }
    } catch (const textio::RunErrorRaised& e) {
      out += " | error " + std::to_string(e.number);
    }
    textio::CloseFiles();
    return out;
  }

  // Both readings see what the case says; `any_count` is what a store of
  // any size sees where the programs' arrays refuse.
  void Check(const Case& c, const std::string* any_count = nullptr) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Transcript(c.bytes), c.transcript);
    textio::CloseFiles();
    EXPECT_EQ(TranscriptAnyCount(c.bytes), any_count ? *any_count : c.transcript);
  }

  testing_support::ScratchDir scratch_;
  std::string path_;
};

TEST_F(SiteFileTest, SiteListLines) {
  const Case cases[] = {
      {"two sites", "0 0\r\n3 4.5\r\n\r\n", "N=2 (0,0) (3,4.5)"},
      {"lone CR line ends", "0 0\r3 4\r\r", "N=2 (0,0) (3,4)"},
      {"further fields ignored", "1 2 9 9\r\n\r\n", "N=1 (1,2)"},
      {"first line empty is site 1", "\r\n1 2\r\n\r\n", "N=2 (0,0) (1,2)"},
      {"one field inherits y", "5\r\n3 7\r\n8\r\n\r\n", "N=3 (5,0) (3,7) (8,7)"},
      {"blank line is a site", "3 7\r\n   \r\n\r\n", "N=2 (3,7) (0,7)"},
      {"LF only: one line", "0 0\n1 1\n\n1990 1 1\n",  " | error 62"},
      {"no separator", "0 0\r\n1 1\r\n",  " | error 62"},
      {"empty file", "", " | error 62"},
  };
  for (const Case& c : cases) Check(c);
}

// Beside each stored SINGLE the reading keeps the double that its text reads
// as, the inherited field 2 of a one-field line included.
TEST_F(SiteFileTest, KeepsTheSitesAsWritten) {
  Open("500000.37 4000000.1\r\n2500.25\r\n\r\n");
  SiteData data(1);
  ReadFirstLine(data);
  ReadSites(data);
  ASSERT_EQ(data.n, 2);
  EXPECT_EQ(data.written(1), (WrittenPoint{500000.37, 4000000.1}));
  EXPECT_EQ(data.written(2), (WrittenPoint{2500.25, 4000000.1}));
  EXPECT_EQ(data.sites(1), (Point{500000.37f, 4000000.1f}));
  EXPECT_NE(static_cast<double>(data.sites(1).x), data.written(1).x);
}

// Lines far longer than the reading's pieces (32 MiB) arrive whole: the
// fields at their far ends are read, and a long field 2 is inherited.
TEST_F(SiteFileTest, VeryLongLinesArriveWhole) {
  const std::string gap(40 << 20, ' ');
  const Case cases[] = {
      {"coordinates at both ends", "5" + gap + "7\r\n\r\n", "N=1 (5,7)"},
      {"a long field 2 inherited", "1 3" + std::string(40 << 20, 'x') + "\r\n4\r\n\r\n",
       "N=2 (1,3) (4,3)"},
      {"a flag at the end of a year record", "0 0\r\n2 2\r\n\r\n1990 0" + gap + "1\r\n",
       "N=2 (0,0) (2,2) | 1990: (2,2)"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(SiteFileTest, AtMost99Sites) {
  std::string list;
  for (int i = 1; i <= 99; ++i) list += std::to_string(i) + " " + std::to_string(i % 5) + "\r\n";
  std::string year = "1990";
  for (int i = 1; i <= 99; ++i) year += " 1";

  std::string sites99 = "N=99";
  for (int i = 1; i <= 99; ++i) sites99 += " (" + std::to_string(i) + "," + std::to_string(i % 5) + ")";
  std::string all99 = sites99.substr(4);

  // The year record ends in blanks: 101 fields, the last one dropped by the
  // programs (and empty, not a flag, in Fields without a limit).
  Check({"99 sites, all flagged", list + "\r\n" + year + "  \r\n", sites99 + " | 1990:" + all99});
  const std::string sites100 = "N=100" + all99 + " (7,7)";
  Check({"site 100", list + "7 7\r\n\r\n", " | error 9"}, &sites100);
}

// A store of any size reads a site list of any length by the same rules: a
// line of one field takes y from the last line with two, a short record
// inherits flags beyond the 100th field from the records before it.
TEST_F(SiteFileTest, AnyNumberOfSitesReadByTheSameRules) {
  constexpr int kSites = 1500;
  std::string bytes;
  std::string expected = "N=" + std::to_string(kSites);
  for (int i = 1; i <= kSites; ++i) {
    const bool short_line = i % 500 == 0;  // y from the line before
    bytes += std::to_string(i) + (short_line ? "" : " " + std::to_string(i % 7)) + "\r\n";
    expected += " (" + std::to_string(i) + "," + std::to_string((short_line ? i - 1 : i) % 7) + ")";
  }
  bytes += "\r\n";
  auto flagged = [&](int from, int step) {
    std::string sites;
    for (int i = from; i <= kSites; i += step) {
      sites += " (" + std::to_string(i) + "," + std::to_string((i % 500 == 0 ? i - 1 : i) % 7) + ")";
    }
    return sites;
  };
  std::string first = "1990";
  for (int i = 1; i <= kSites; ++i) first += i >= 1000 && i % 100 == 0 ? " 1" : " 0";
  bytes += first + "\r\n1991 1 0\r\n";
  expected += " | 1990:" + flagged(1000, 100) + " | 1991: (1,1)" + flagged(1000, 100);
  EXPECT_EQ(TranscriptAnyCount(bytes), expected);
}

TEST_F(SiteFileTest, FlagsAndInheritedFields) {
  const std::string sites = "0 0\r\n4 0\r\n0 3\r\n\r\n";
  const std::string head = "N=3 (0,0) (4,0) (0,3)";
  const Case cases[] = {
      {"exactly \"1\" flags", sites + "1990 1 01 1.0\r\n1991 Y 1 \r\n",
       head + " | 1990: (0,0) | 1991: (4,0)"},
      {"short record inherits flags", sites + "1990 1 1 1\r\n1991 1\r\n",
       head + " | 1990: (0,0) (4,0) (0,3) | 1991: (0,0) (4,0) (0,3)"},
      {"extra fields ignored", sites + "1990 0 0 0 1 1\r\n1991 1 0 0\r\n",
       head + " | 1990: | 1991: (0,0)"},
      {"first record inherits from site lines", "0 0\r\n2 2\r\n5 1\r\n\r\n1990\r\n",
       "N=3 (0,0) (2,2) (5,1) | 1990: (0,0)"},
      {"selection in site order from Sites", "4 4\r\n0 0\r\n9 1\r\n0 9\r\n\r\n1990 1 1 1 1\r\n",
       "N=4 (4,4) (0,0) (9,1) (0,9) | 1990: (4,4) (0,0) (9,1) (0,9)"},
  };
  for (const Case& c : cases) Check(c);
}

// Every line after the separator is a year record, the last one included;
// only empty lines at the very end are not.
TEST_F(SiteFileTest, YearRecordsToTheEndOfTheFile) {
  const std::string sites = "0 0\r\n4 0\r\n\r\n";
  const std::string head = "N=2 (0,0) (4,0)";
  const Case cases[] = {
      {"nothing after the separator", sites, head},
      {"only empty lines after it", sites + "\r\n\r\n\r\n", head},
      {"one record, no line end", sites + "1990 1", head + " | 1990: (0,0)"},
      {"last record evaluated", sites + "1990 1\r\n1991 0 1\r\n", head + " | 1990: (0,0) | 1991: (4,0)"},
      {"trailing empty line dropped", sites + "1990 1\r\n\r\n", head + " | 1990: (0,0)"},
      {"trailing empty lines dropped", sites + "1990 1\r\n\r\n\r\n\r\n", head + " | 1990: (0,0)"},
      // An inner empty line is a record: field 1 empty, the flags inherited.
      {"inner empty lines kept", sites + "1990 1 1\r\n\r\n\r\n1991 0 1\r\n\r\n",
       head + " | 1990: (0,0) (4,0) | : (0,0) (4,0) | : (0,0) (4,0) | 1991: (4,0)"},
      {"a line of blanks is a record", sites + "1990 1\r\n  \r\n", head + " | 1990: (0,0) | : (0,0)"},
      {"Ctrl-Z ends the file", sites + "1990 1\r\n\r\n\x1a" "1991 1\r\n", head + " | 1990: (0,0)"},
  };
  for (const Case& c : cases) Check(c);
}

// A whole file through reader and year evaluation: every year is reported,
// the last one included.
TEST_F(SiteFileTest, WorkedExampleYearAreas) {
  Open("0 0\r\n3000 500\r\n2500 3000\r\n-500 2000\r\n1000 1000\r\n\r\n"
       "1990 1 1 1 1 0\r\n1991 0 1 0 0 0\r\n1992 1 0 1 0 0\r\n1993 0 0 0 0 0\r\n"
       "1994 1 1 1 0 1\r\n");
  const YearParams params = patchsum::MakeYearParams();
  SiteData data(1);
  ReadFirstLine(data);
  ReadSites(data);
  ComputeTotalArea(data, params);
  EXPECT_EQ(data.total_area, 163.56748962402344f);

  std::vector<std::pair<INTEGER, float>> years;
  YearResult year;
  while (EvaluateNextYear(data, params, year)) years.emplace_back(year.k, year.area);
  const std::vector<std::pair<INTEGER, float>> expected = {
      {4, 163.56748962402344f}, {1, 1.0f}, {2, 1.0f}, {0, 0.0f}, {4, 88.95775604248047f}};
  EXPECT_EQ(years, expected);
}

// After a year record, the lines read ahead are the next unread lines.
TEST_F(SiteFileTest, ReadLineHandsOutLinesReadAhead) {
  Open("1 1\r\n\r\n1990 1\r\n\r\n\r\n1991 1\r\n\r\n");
  Fields fields;
  SiteReader reader(1, fields);
  std::string line;
  reader.ReadLine(line);
  reader.ReadLine(line);
  ASSERT_TRUE(reader.NextYearRecord(line));
  EXPECT_EQ(line, "1990 1");
  ASSERT_TRUE(reader.NextYearRecord(line));  // reads on to "1991 1"
  EXPECT_EQ(line, "");
  line = "x";
  reader.ReadLine(line);
  EXPECT_EQ(line, "");
  reader.ReadLine(line);
  EXPECT_EQ(line, "1991 1");
  EXPECT_FALSE(reader.NextYearRecord(line));
  EXPECT_EQ(line, "1991 1");
  EXPECT_EQ(testing_support::ErrorOf([&] { reader.ReadLine(line); }), 62);
}

}  // namespace
}  // namespace core
