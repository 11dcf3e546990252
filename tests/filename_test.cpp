#include "textio/files/filename.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "textio/run/runerror.hpp"
#include "tests/error_of.hpp"
#include "tests/scratch_dir.hpp"

namespace textio {
namespace {

using testing_support::ErrorOf;

TEST(ShapePartTest, EightThreeForm) {
  struct Case {
    const char* part;
    const char* strict;   // nullptr: refused
    const char* lenient;
  };
  const Case cases[] = {
      {"sites.dat", "sites.dat", "sites.dat"},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT", "ABCDEFGH.TXT"},
      {"Sites.Data", "Sites.Dat", "Sites.Dat"},
      {"ABCDEFGH", "ABCDEFGH", "ABCDEFGH"},
      {"AbcdefghIj", "Abcdefgh.Ij", "Abcdefgh.Ij"},
      {"ABCDEFGHIJKLMN", "ABCDEFGH.IJK", "ABCDEFGH.IJK"},
      {"ABCDEFGHIJ.", "ABCDEFGH.IJ", "ABCDEFGH.IJ"},  // an empty extension is none
      {"ABC.", "ABC", "ABC"},
      {"A.B.C", "A.B.C", "A.B.C"},  // the first point starts the extension
      {"SITES.DAT.BAK", "SITES.DAT", "SITES.DAT"},
      {".profile", ".pro", ".pro"},
      {"ABCDEFGHI.TXT", nullptr, "ABCDEFGH.TXT"},
      {"files_test.abcdef", nullptr, "files_te.abc"},
      // A UTF-8 character counts as one, as its one byte did in the PC
      // character set, and a cut never splits one.
      {"caf\u00e9.rep", "caf\u00e9.rep", "caf\u00e9.rep"},
      {"r\u00e9sum\u00e9s1.dat", "r\u00e9sum\u00e9s1.dat", "r\u00e9sum\u00e9s1.dat"},  // 8 characters
      {"r\u00e9sum\u00e9s12.dat", nullptr, "r\u00e9sum\u00e9s1.dat"},                // 9
      {"donn\u00e9es\u00e9t\u00e9", "donn\u00e9es\u00e9.t\u00e9", "donn\u00e9es\u00e9.t\u00e9"},
      {"a.\u20ac\u20ac\u20ac\u20ac", "a.\u20ac\u20ac\u20ac", "a.\u20ac\u20ac\u20ac"},  // three bytes each
      {"abcdefg\xe9.txt", "abcdefg\xe9.txt", "abcdefg\xe9.txt"},  // a byte that is not UTF-8: one
  };
  for (const Case& c : cases) {
    std::string shaped;
    EXPECT_EQ(ShapePart(c.part, true, shaped), c.strict != nullptr) << c.part;
    if (c.strict != nullptr) {
      EXPECT_EQ(shaped, c.strict) << c.part;
    }
    ASSERT_TRUE(ShapePart(c.part, false, shaped)) << c.part;
    EXPECT_EQ(shaped, c.lenient) << c.part;
  }
}

TEST(ShapeFileNameTest, MadeAbsoluteResolvedAndUpperCased) {
  struct Case {
    const char* name;
    const char* cwd;
    const char* shaped;
  };
  const Case cases[] = {
      {"sites.dat", "/work/main", "/WORK/MAIN/SITES.DAT"},
      {"..\\data\\x.dat", "/work/main", "/WORK/DATA/X.DAT"},
      {"./a/./b/../c.dat", "/w", "/W/A/C.DAT"},
      {"a//b\\\\c", "/w", "/W/A/B/C"},
      {"/../../x", "/w", "/X"},
      {"\\top\\Report.Text", "/w", "/TOP/REPORT.TEX"},
      {"..", "/w", "/"},
      {"dir/longfilename", "/", "/DIR/LONGFILE.NAM"},
      // A part of the current directory that no 8.3 name could type is cut.
      {"x.dat", "/tmp/files_test.abc", "/TMP/FILES_TE.ABC/X.DAT"},
      // Letters only: other bytes keep their value.
      {"\xe9t\xe9.dat", "/", "/\xe9T\xe9.DAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapedText(ShapeFileName(c.name, c.cwd)), c.shaped) << c.name;
  }
}

TEST(ShapeFileNameTest, TypedLettersKeptBesideTheUpperCase) {
  const ShapedPath path = ShapeFileName("Fire Data/SitesOfFires", "/Home");
  ASSERT_EQ(path.parts.size(), 3u);
  EXPECT_EQ(path.parts[0].typed, "Home");
  EXPECT_EQ(path.parts[1].shaped, "Fire Dat.a");
  EXPECT_EQ(path.parts[1].upper, "FIRE DAT.A");
  EXPECT_EQ(path.parts[2].typed, "SitesOfFires");
  EXPECT_EQ(path.parts[2].shaped, "SitesOfF.ire");
}

TEST(ShapeFileNameTest, BadNames) {
  EXPECT_EQ(ErrorOf([] { ShapeFileName("", "/w"); }), 52);
  for (char c : std::string("*?\"+,:;<=>[]|\x01\x1f")) {
    const std::string name = std::string("A") + c + "B.DAT";
    EXPECT_EQ(ErrorOf([&] { ShapeFileName(name, "/w"); }), 64) << name;
  }
  EXPECT_EQ(ErrorOf([] { ShapeFileName("C:\\SITES.DAT", "/w"); }), 64);  // no drives
  EXPECT_EQ(ErrorOf([] { ShapeFileName("longfilename.txt", "/w"); }), 64);
  EXPECT_EQ(ErrorOf([] { ShapeFileName("/longdirname.d/x", "/w"); }), 64);
  // The checks look at what was typed, not at the current directory.
  EXPECT_EQ(ErrorOf([] { ShapeFileName("x", "/odd+dir:name"); }), 0);
  EXPECT_EQ(ErrorOf([] { ShapeFileName(" x", "/w"); }), 0);
}

// The limit is 129 characters with the two-character drive prefix of the old
// systems, so 127 of the Linux path as shaped.
TEST(ShapeFileNameTest, PathLengthLimit) {
  std::string deep;
  for (int i = 0; i < 13; ++i) deep += "/ABCDEFGH";  // 117 characters
  EXPECT_EQ(ErrorOf([&] { ShapeFileName(deep + "/ABCDE.FGH", "/"); }), 0);    // 127
  EXPECT_EQ(ErrorOf([&] { ShapeFileName(deep + "/ABCDEF.GHI", "/"); }), 64);  // 128
  // Counted as shaped: the long extension is cut first.
  EXPECT_EQ(ErrorOf([&] { ShapeFileName(deep + "/ABCDE.FGHIJKL", "/"); }), 0);
  // Counted with the current directory, and after ".." is resolved.
  EXPECT_EQ(ErrorOf([&] { ShapeFileName("ABCDEF.GHI", deep); }), 64);
  EXPECT_EQ(ErrorOf([&] { ShapeFileName("../ABCDEF.GHI", deep); }), 0);
  // A UTF-8 character is one of them.
  std::string accented;
  for (int i = 0; i < 13; ++i) accented += "/\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";  // 117
  EXPECT_EQ(ErrorOf([&] { ShapeFileName(accented + "/\u00e9\u00e9\u00e9\u00e9\u00e9.FGH", "/"); }), 0);     // 127
  EXPECT_EQ(ErrorOf([&] { ShapeFileName(accented + "/\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9.FGH", "/"); }), 64);  // 128
}

class MatchFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = scratch_.path().string(); }

  void Touch(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name).put('x');
  }
  // The match of `name` typed relative to `sub` in the temporary directory.
  MatchedPath Match(const std::string& name, const std::string& sub = "") {
    return MatchFileName(ShapeFileName(name, dir_ + sub));
  }

  testing_support::ScratchDir scratch_;
  std::string dir_;
};

TEST_F(MatchFileNameTest, EntryStandsForTheNameOrItsShape) {
  struct Case {
    std::vector<std::string> entries;
    const char* typed;
    const char* found;  // relative to the temporary directory
  };
  const Case cases[] = {
      {{"sites.dat"}, "SITES.DAT", "sites.dat"},
      {{"Sites.Dat"}, "sites.dat", "Sites.Dat"},
      {{"Data/x.dat"}, "DATA\\X.DAT", "Data/x.dat"},
      {{"firesites"}, "FIRESITES", "firesites"},
      {{"firesite.s"}, "FIRESITES", "firesite.s"},
      // Several match: as typed, then as typed once shaped, then the same
      // letters in any case, then the first in byte order.
      {{"SITES.DAT", "Sites.Dat", "sites.dat"}, "Sites.Dat", "Sites.Dat"},
      {{"SITES.DAT", "Sites.Dat", "sites.dat"}, "sites.dat", "sites.dat"},
      {{"SITES.DAT", "Sites.Dat", "sites.dat"}, "sItes.dat", "SITES.DAT"},
      {{"REPORT.TEX", "Report.Tex", "report.tex"}, "Report.Text", "Report.Tex"},
      {{"firesites2023", "firesites2024"}, "FIRESITES2024", "firesites2024"},
      {{"firesites2023", "firesites2024", "firesite.s20"}, "firesite.s20", "firesite.s20"},
      {{"firesite.s", "firesites"}, "FIRESITES", "firesites"},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case in a directory of its own.
    const std::string sub = "/c" + std::to_string(++number);
    for (const std::string& entry : c.entries) Touch(sub + "/" + entry);
    const MatchedPath match = Match(c.typed, sub);
    EXPECT_EQ(match.path, dir_ + sub + "/" + c.found) << c.typed;
    EXPECT_TRUE(match.FileFound()) << c.typed;
  }
}

TEST_F(MatchFileNameTest, MissingPartsSpelledAsTyped) {
  Touch("Data/x.dat");
  MatchedPath match = Match("DATA/NewReportFile");
  EXPECT_EQ(match.path, dir_ + "/Data/NewRepor.tFi");
  EXPECT_FALSE(match.FileFound());
  EXPECT_TRUE(match.DirectoryFound());

  match = Match("NoDir/Sub/x.dat");
  EXPECT_EQ(match.path, dir_ + "/NoDir/Sub/x.dat");
  EXPECT_FALSE(match.DirectoryFound());
}

TEST_F(MatchFileNameTest, RootMatchesItself) {
  EXPECT_EQ(MatchFileName(ShapeFileName("/", "/")).path, "/");
  EXPECT_TRUE(MatchFileName(ShapeFileName("/", "/")).FileFound());
}

}  // namespace
}  // namespace textio
