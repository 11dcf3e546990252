// A year field in each output format: the CSV cell policy (spreadsheet
// formulas, control characters, invalid UTF-8, and the raw form), JSON
// strings exactly as the JSON library writes them, and XML text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sitehull/text.hpp"
#include "tests/sitehull_support.hpp"

namespace {

using sitehull::AppendCsvField;
using sitehull::CellPolicy;
using testing_support::RunSitehull;
using testing_support::ScratchDir;

std::string Csv(std::string_view field, CellPolicy policy) {
  std::string out;
  AppendCsvField(out, field, policy);
  return out;
}

struct CellCase {
  std::string field;
  std::string safe;  // as the default policy writes it
  std::string raw;   // with --raw-cells
};

TEST(SitehullText, CsvCellsThatASpreadsheetWouldRunGetAQuote) {
  const std::vector<CellCase> cases = {
      {"1990", "1990", "1990"},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\"", "\"=HYPERLINK(\"\"x\"\")\""},
      {"+1", "'+1", "+1"},
      {"-5", "'-5", "-5"},
      {"@SUM(A1)", "'@SUM(A1)", "@SUM(A1)"},
      {"\tx", "'\tx", "\tx"},
      {"\rx", "\"'\rx\"", "\"\rx\""},
      {"19,90", "\"19,90\"", "\"19,90\""},
      {"1990=", "1990=", "1990="},  // only the first character counts
      {"", "", ""},
      // Control characters escaped, invalid UTF-8 as in JSON, valid kept.
      {"\x1b[31m\x07", "\\x1b[31m\\x07", "\x1b[31m\x07"},
      {"a\x7f", "a\\x7f", "a\x7f"},
      {"\xff" "caf\xc3\xa9", "\xef\xbf\xbd" "caf\xc3\xa9", "\xff" "caf\xc3\xa9"},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(Csv(c.field, CellPolicy::kSafe), c.safe) << c.field;
    EXPECT_EQ(Csv(c.field, CellPolicy::kRaw), c.raw) << c.field;
  }
}

TEST(SitehullText, TableTakesRawCellsOnRequest) {
  ScratchDir dir;
  dir.Write("s.dat", "0 0\r\n10 1\r\n0 10\r\n\r\n=1+1 1 1 1\r\n");
  const auto safe = RunSitehull({"table", "s.dat"}, dir.path());
  ASSERT_EQ(safe.status, 0) << safe.err;
  EXPECT_EQ(safe.out.substr(safe.out.find("\r\n") + 2, 6), "'=1+1,");
  const auto raw = RunSitehull({"table", "s.dat", "--raw-cells"}, dir.path());
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out.substr(raw.out.find("\r\n") + 2, 5), "=1+1,");
}

// Every byte alone and in company, against the library's own writing of
// the text made valid.
TEST(SitehullText, JsonStringsAreTheLibrarysOwn) {
  std::vector<std::string> texts = {"", "1990", "say \"hi\"\\", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5",
                                    "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"};
  for (int byte = 0; byte < 256; ++byte) texts.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
  for (const std::string& text : texts) {
    std::string out;
    sitehull::AppendJsonString(out, text);
    EXPECT_EQ(out, nlohmann::json(sitehull::ValidUtf8(text)).dump()) << out;
  }
}

TEST(SitehullText, XmlTextHoldsOnlyXmlCharacters) {
  EXPECT_EQ(sitehull::XmlText("<a href='x'>&\"</a>"), "&lt;a href=&apos;x&apos;&gt;&amp;&quot;&lt;/a&gt;");
  EXPECT_EQ(sitehull::XmlText("\x1b[31m\t\n"), "\xef\xbf\xbd[31m\t\n");
  EXPECT_EQ(sitehull::XmlText("\xef\xbf\xbe\xef\xbf\xbf\xff"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
