#include "sitehull/command.hpp"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>
#include <new>
#include <optional>
#include <string>

#include "sitehull/evaluate.hpp"
#include "sitehull/files.hpp"
#include "sitehull/geojson.hpp"
#include "sitehull/chart.hpp"
#include "sitehull/svg.hpp"
#include "sitehull/table.hpp"
#include "textio/files/files.hpp"

#ifndef SITEHULL_VERSION
#define SITEHULL_VERSION ""
#endif

namespace sitehull {
namespace {

constexpr int kInputChannel = 1;

enum class Command { kTable, kGeoJson, kSvg, kChart };

struct Options {
  Command command = Command::kTable;
  std::string site_file;
  std::string output = "-";
  RuleSet rules = RuleSet::kPatchsum;
  Unit unit = Unit::kFeet;
  TableFormat format = TableFormat::kCsv;
  std::optional<std::string> year;
  std::optional<YearRange> years;
};

// A bad combination of options that the parser itself does not see.
struct UsageError {
  std::string message;
};

std::string Version() {
  const std::string version = SITEHULL_VERSION;
  return "sitehull " + (version.empty() ? std::string("(version not set)") : version);
}

const char* kDescription =
    "sitehull: the areas of HULREP and PATCHSUM as tables, GIS layers and pictures.\n"
    "It reads a site file (sites, an empty line, one year record per line; lines\n"
    "end with CR LF) exactly as the two programs do, and gives every year's area,\n"
    "its share of the total, the number of its fires and the rule that decided it.";

// An option whose value is one of the names in `choices`, kept as the value
// the name stands for; another value is a usage error that lists the names.
template <class T>
CLI::Option* AddChoice(CLI::App& command, const std::string& name, T& value,
                       const std::vector<std::pair<std::string, T>>& choices, const std::string& help) {
  std::string names;
  for (const auto& choice : choices) names += (names.empty() ? "" : "|") + choice.first;
  return command
      .add_option_function<std::string>(
          name,
          [&value, choices, names, name](const std::string& given) {
            for (const auto& [text, meaning] : choices) {
              if (given == text) {
                value = meaning;
                return;
              }
            }
            throw CLI::ValidationError(name, "'" + given + "' is not one of " + names);
          },
          help)
      ->option_text(names);
}

// The options every subcommand takes.
void AddCommonOptions(CLI::App& command, Options& options) {
  command.add_option("SITEFILE", options.site_file, "The site file, as named; - for standard input")
      ->required();
  command.add_option("-o,--output", options.output, "Write to FILE instead of standard output")
      ->option_text("FILE");
  AddChoice<RuleSet>(command, "--rules", options.rules,
                     {{"patchsum", RuleSet::kPatchsum}, {"hulrep", RuleSet::kHulrep}},
                     "patchsum: feet, acres, share as a fraction (default);\n"
                     "hulrep: feet or metres, hectares, share in percent");
  AddChoice<Unit>(command, "--unit", options.unit, {{"feet", Unit::kFeet}, {"metres", Unit::kMetres}},
                  "The coordinates' unit with --rules hulrep (default feet)");
}

void Check(const Options& options) {
  if (options.rules == RuleSet::kPatchsum && options.unit == Unit::kMetres) {
    throw UsageError{"--unit metres needs --rules hulrep (patchsum takes feet)"};
  }
  if (options.site_file != "-" && options.output != "-") {
    struct stat input, output;
    if (::stat(options.site_file.c_str(), &input) == 0 && ::stat(options.output.c_str(), &output) == 0 &&
        input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
      throw UsageError{"the output " + options.output + " is the site file itself"};
    }
  }
}

std::unique_ptr<YearSink> MakeWriter(const Options& options, const Rules& rules, Output& out) {
  switch (options.command) {
    case Command::kTable:
      return std::make_unique<TableWriter>(out, rules, options.format);
    case Command::kGeoJson:
      return std::make_unique<GeoJsonWriter>(out, rules);
    case Command::kChart:
      return std::make_unique<ChartWriter>(out, rules, options.site_file == "-" ? "standard input" : options.site_file,
                                           options.years);
    case Command::kSvg:
      break;
  }
  const std::string& name = options.site_file;
  return std::make_unique<SvgWriter>(out, rules, name == "-" ? "standard input" : name, options.year);
}

void Evaluate(const Options& options) {
  const Rules rules = MakeRules(options.rules, options.unit);
  OpenSiteFile(options.site_file, kInputChannel);
  Output out(options.output);
  const std::unique_ptr<YearSink> writer = MakeWriter(options, rules, out);
  EvaluateSiteFile(kInputChannel, options.site_file, rules, *writer);
  out.Commit();
  textio::CloseFiles({kInputChannel});
}

int Fail(int status, const std::string& message) {
  std::cerr << "sitehull: " << message << '\n';
  if (status == kExitUsage) std::cerr << "Run 'sitehull --help' for more information.\n";
  return status;
}

}  // namespace

int RunCommand(int argc, char** argv) {
  Options options;
  CLI::App app(kDescription, "sitehull");
  app.set_version_flag("--version", Version());
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when all went well, 1 when the site file cannot be read or\n"
      "evaluated or the output cannot be written, 2 for bad usage.\n"
      "Run 'sitehull COMMAND --help' for the options of a command.");

  CLI::App* table = app.add_subcommand("table", "One CSV (or JSON) row per year record");
  AddCommonOptions(*table, options);
  AddChoice<TableFormat>(*table, "--format", options.format,
                         {{"csv", TableFormat::kCsv}, {"json", TableFormat::kJson}}, "csv (default) or json");
  table->callback([&options] { options.command = Command::kTable; });

  CLI::App* geojson = app.add_subcommand("geojson", "Sites, total hull and every year as a GeoJSON layer");
  AddCommonOptions(*geojson, options);
  geojson->callback([&options] { options.command = Command::kGeoJson; });

  CLI::App* svg = app.add_subcommand("svg", "A picture of the sites and of every year");
  AddCommonOptions(*svg, options);
  svg->add_option("--year", options.year, "Draw only the record of this year (as written), large")
      ->option_text("YEAR");
  svg->callback([&options] { options.command = Command::kSvg; });

  CLI::App* chart = app.add_subcommand("chart", "A chart of every year's area and fires over the record");
  AddCommonOptions(*chart, options);
  chart->add_option_function<std::string>(
           "--years",
           [&options](const std::string& text) {
             options.years = ParseYearRange(text);
             if (!options.years) throw CLI::ValidationError("--years", "'" + text + "' is not FROM-TO");
           },
           "Only the records whose year field begins with a number from FROM to TO")
      ->option_text("FROM-TO");
  chart->callback([&options] { options.command = Command::kChart; });

  // CLI11 would only say that a command is missing.
  const auto is_command = [&](const std::string& word) {
    return word == table->get_name() || word == geojson->get_name() || word == svg->get_name() || word == chart->get_name();
  };
  if (argc > 1 && argv[1][0] != '-' && !is_command(argv[1])) {
    return Fail(kExitUsage, std::string("unknown command '") + argv[1] + "' (commands: table, geojson, svg)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    return Fail(kExitUsage, error.what());
  }
  try {
    Check(options);
    Evaluate(options);
  } catch (const UsageError& error) {
    return Fail(kExitUsage, error.message);
  } catch (const FileError& error) {
    return Fail(kExitBadFile, error.name + ": " + error.message);
  } catch (const SiteFileError& error) {
    return Fail(kExitBadFile, options.site_file + ':' + std::to_string(error.line) + ": " + error.message);
  } catch (const NoSuchYear& error) {
    return Fail(kExitBadFile, options.site_file + ": no year record has the year " + error.year);
  } catch (const NoYearInRange& error) {
    return Fail(kExitBadFile, options.site_file + ": no year record in " + error.range.Text());
  } catch (const std::bad_alloc&) {
    return Fail(kExitBadFile, "out of memory");
  }
  return kExitOk;
}

}  // namespace sitehull
