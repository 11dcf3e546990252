#include "sitehull/command.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sitehull/commands.hpp"
#include "sitehull/checks.hpp"
#include "sitehull/evaluate.hpp"
#include "sitehull/findings.hpp"
#include "sitehull/files.hpp"
#include "sitehull/message.hpp"
#include "sitehull/plane.hpp"
#include "textio/run/stopsignal.hpp"
#include "textio/run/syscall.hpp"

#ifndef SITEHULL_VERSION
#define SITEHULL_VERSION ""
#endif

namespace sitehull {
namespace {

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
    "its share of the total, the number of its fires and the rule that decided it.\n"
    "It reads point layers of fires (one feature a fire: a site in a year) through\n"
    "GDAL as well, and writes their site file (import).";

// One spelling of an option's value and what it stands for.
template <class T>
struct Choice {
  std::string name;
  T meaning;
  bool shown = true;  // false for another spelling that the help leaves out
};

// An option whose value is one of the names in `choices`, handed to `take`
// as the value the name stands for; another value is a usage error that
// lists the names.
template <class T, class Take>
CLI::Option* AddChoice(CLI::App& command, const std::string& name, const std::vector<Choice<T>>& choices,
                       const std::string& help, Take take) {
  std::string names;
  for (const auto& choice : choices) {
    if (choice.shown) names += (names.empty() ? "" : "|") + choice.name;
  }
  return command
      .add_option_function<std::string>(
          name,
          [take, choices, names, name](const std::string& given) {
            for (const auto& choice : choices) {
              if (given == choice.name) {
                take(choice.meaning);
                return;
              }
            }
            throw CLI::ValidationError(name, "'" + given + "' is not one of " + names);
          },
          help)
      ->option_text(names);
}

void AddCommonOptions(CLI::App& command, CommonOptions& options) {
  command
      .add_option("INPUT", options.input,
                  "A site file, or a point layer that GDAL reads (CSV, GeoJSON, GeoPackage, Shapefile, ...),\n"
                  "as named; - for a site file on standard input")
      ->required();
  command.add_option("-o,--output", options.output, "Write to FILE instead of standard output")
      ->option_text("FILE");
  AddChoice<RuleSet>(command, "--rules", {{"patchsum", RuleSet::kPatchsum}, {"hulrep", RuleSet::kHulrep}},
                     "patchsum: feet, acres, share as a fraction (default);\n"
                     "hulrep: feet or metres, hectares, share in percent",
                     [&options](RuleSet set) { options.rules = set; });
  // HULREP's own prompt says "Meters": that spelling is taken too.
  AddChoice<Unit>(command, "--unit",
                  {{"feet", Unit::kFeet}, {"metres", Unit::kMetres}, {"meters", Unit::kMetres, false}},
                  "The coordinates' unit with --rules hulrep, where they have no coordinate\nsystem to say it (default feet)",
                  [&options](Unit unit) {
                    options.unit = unit;
                    options.unit_given = true;
                  });
  command.add_flag("-q,--quiet", options.quiet,
                   "No warnings of the slips in the site file and of legacy numbers that are not the true ones");
}

// A command's own options, from its row, into `values`; a choice starts at
// its default.
void AddRowOptions(CLI::App& command, const CommandRow& row, OptionValues& values) {
  for (const OptionSpec& spec : row.options) {
    if (spec.value_name.empty() && spec.choices.empty()) {
      command.add_flag_callback(spec.name, [&values, name = spec.name] { values.Set(name, ""); }, spec.help);
      continue;
    }
    if (spec.choices.empty()) {
      command
          .add_option_function<std::string>(
              spec.name,
              [&values, spec](const std::string& given) {
                if (spec.valid && !spec.valid(given)) {
                  throw CLI::ValidationError(spec.name, "'" + given + "' is not " + spec.value_name);
                }
                values.Set(spec.name, given);
              },
              spec.help)
          ->option_text(spec.value_name);
      continue;
    }
    values.Set(spec.name, spec.choices.front());
    std::vector<Choice<std::string>> choices;
    for (const std::string& choice : spec.choices) choices.push_back({choice, choice});
    AddChoice<std::string>(command, spec.name, choices, spec.help,
                           [&values, name = spec.name](const std::string& given) { values.Set(name, given); });
  }
}

void Check(const CommonOptions& options, bool areas) {
  if (areas && options.rules == RuleSet::kPatchsum && options.unit == Unit::kMetres) {
    throw UsageError{"--unit metres needs --rules hulrep (patchsum takes feet)"};
  }
}

// Coordinates without a system of their own ask for no centre: --crs utm
// is refused for them before.
class NoCentre final : public CentreSource {
 public:
  void Centre(double&, double&) override {}
};

// The plane of the evaluation: the input's own, or the one that --crs (or
// --unit) names for coordinates without a system; a --unit that the
// system contradicts is bad usage, as are metres under PATCHSUM's rules.
Plane PlaneOfInput(const SiteSource& source, const CommonOptions& options, const OptionValues& values,
                   bool areas) {
  Plane plane;
  if (const Plane* own = source.OwnPlane()) {
    plane = *own;
  } else {
    std::optional<CrsRequest> request;
    if (const auto crs = values.Find("--crs")) request = ParseCrsRequest(*crs);
    NoCentre centre;
    plane = ResolvePlane(nullptr, request, options.unit, centre).plane;
  }
  const std::string unit_name = options.unit == Unit::kFeet ? "feet" : "metres";
  if (plane.HasSystem() && options.unit_given && plane.unit != options.unit) {
    throw UsageError{"--unit " + unit_name + ", but " + plane.Describe() + " counts in " + plane.unit_name};
  }
  if (areas && options.rules == RuleSet::kPatchsum && plane.unit == Unit::kMetres) {
    throw UsageError{"the coordinates are in metres (" + plane.Describe() +
                     "); patchsum takes feet: use --rules hulrep"};
  }
  return plane;
}

// Evaluates the input into the command's output, with the checks beside it:
// their findings are warnings (none with --quiet), or the output itself.
// Returns the exit status.
int Evaluate(const CommandRow& row, const CommonOptions& options, const OptionValues& values) {
  // Compared before anything is read: the output must not feed the input.
  Output out(options.output, InputFile(options.input));
  const std::unique_ptr<SiteSource> source = row.source(options.input, values);
  const Plane plane = PlaneOfInput(*source, options, values, row.areas);
  // An output without areas is evaluated in the plane's own unit alike.
  Rules rules = MakeRules(row.areas ? options.rules : RuleSet::kHulrep, plane.unit);
  rules.coordinate_unit = plane.unit_name;
  const std::string title = options.input == "-" ? "standard input" : options.input;
  const std::unique_ptr<YearSink> sink = row.sink(SinkContext{out, rules, title, values, plane, options.input});
  FindingWarnings warnings(options.input);
  CountedFindings counted;
  Findings* const listed = sink->OwnFindings();
  Findings& findings = options.quiet ? static_cast<Findings&>(counted) : listed ? *listed : warnings;
  off_t start = 0;
  const int text = source->TextDescriptor(start);
  CheckingSink checking(*sink, findings, rules,
                        text < 0 ? nullptr
                                 : std::make_unique<TextChecks>(text, start, ShellFileName(options.input, "FILE"),
                                                                findings));
  try {
    EvaluateYears(*source, rules, checking, &findings);
  } catch (const SiteFileError& error) {
    // What the text shows explains many a fault (a comma between the
    // coordinates gives sites on one line): told first.
    checking.Abandon();
    warnings.End();
    if (listed == nullptr) throw;
    const std::size_t cut = error.message.find("; ");
    const bool split = cut != std::string::npos;
    findings.Add({error.line, split ? error.message.substr(0, cut) : error.message,
                  split ? error.message.substr(cut + 2) : "no numbers can be given for the file"});
    out.Commit();
    return kExitBadFile;
  }
  out.Commit();
  warnings.End();
  return listed != nullptr && findings.count() > 0 ? kExitBadFile : kExitOk;
}

int Fail(int status, const std::string& message) {
  Report(message);
  if (status == kExitUsage) std::cerr << "Run 'sitehull --help' for more information.\n";
  return status;
}

std::string CommandList() {
  std::string names;
  for (const CommandRow& row : Commands()) names += (names.empty() ? "" : ", ") + row.name;
  return names;
}

// The first word of `args` that looks like an option `command` does not
// have, as typed; empty when there is none. Words after "--" are operands.
std::string UnknownOption(const CLI::App& command, const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word == "--") break;
    if (word.size() < 2 || word[0] != '-') continue;
    const std::string name = word[1] == '-' ? word.substr(0, word.find('=')) : word.substr(0, 2);
    if (command.get_option_no_throw(name) == nullptr) return name;
  }
  return "";
}

// CLI11 blames the words it could not place ("arguments were not
// expected: f.dat --year"); the fault is an option the command does not
// have, and that is what the message names.
std::string ExtrasMessage(const CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t at = 0;
  while (at < args.size() && FindCommand(args[at]) == nullptr) ++at;
  const std::string before = UnknownOption(app, {args.begin(), args.begin() + static_cast<long>(at)});
  if (!before.empty()) return "sitehull has no option " + before;
  if (at < args.size()) {
    const std::string after =
        UnknownOption(*app.get_subcommand(args[at]), {args.begin() + static_cast<long>(at) + 1, args.end()});
    if (!after.empty()) return args[at] + " has no option " + after;
  }
  return error.what();
}

// The help or the version on standard output; a write that fails is an
// error like any other (a full disk, a closed pipe's reader aside).
int WriteHelp(const CLI::App& app, const CLI::ParseError& request) {
  std::ostringstream text;
  app.exit(request, text, text);
  std::string_view rest = text.view();
  if (!textio::sys::WriteAll(STDOUT_FILENO, rest)) {
    return Fail(kExitBadFile, std::string("write error: ") + std::strerror(errno));
  }
  return kExitOk;
}

}  // namespace

int RunCommand(int argc, char** argv) {
  CommonOptions options;
  CLI::App app(kDescription, "sitehull");
  app.set_version_flag("--version", Version());
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when all went well, 1 when the input cannot be read or\n"
      "evaluated or the output cannot be written, 2 for bad usage.\n"
      "Run 'sitehull COMMAND --help' for the options of a command.");

  const std::vector<CommandRow>& rows = Commands();
  std::vector<OptionValues> values(rows.size());
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    CLI::App* command = app.add_subcommand(rows[i].name, rows[i].help);
    AddCommonOptions(*command, options);
    AddRowOptions(*command, rows[i], values[i]);
    command->callback([&chosen, i] { chosen = i; });
  }

  // CLI11 would only say that a command is missing.
  if (argc > 1 && argv[1][0] != '-' && FindCommand(argv[1]) == nullptr) {
    return Fail(kExitUsage, std::string("unknown command '") + argv[1] + "' (commands: " + CommandList() + ")");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError& error) {
    return Fail(kExitUsage, ExtrasMessage(app, error, argc, argv));
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return WriteHelp(app, error);  // --help, --version
    return Fail(kExitUsage, error.what());
  }
  return RunCommandRow(rows[chosen], options, values[chosen]);
}

int RunCommandRow(const CommandRow& row, const CommonOptions& options, const OptionValues& values) {
  try {
    Check(options, row.areas);
    return Evaluate(row, options, values);
  } catch (const UsageError& error) {
    return Fail(kExitUsage, error.message);
  } catch (const OptionError& error) {
    return Fail(kExitUsage, error.message);
  } catch (const OutputIsInput&) {
    return Fail(kExitUsage, std::string("the output is the ") +
                                (ReadsAsLayer(options.input) ? "point layer" : "site file") + " itself");
  } catch (const FileError& error) {
    return Fail(kExitBadFile, error.name + ": " + error.message);
  } catch (const CrsError& error) {
    return Fail(error.usage ? kExitUsage : kExitBadFile, options.input + ": " + error.message);
  } catch (const SiteFileError& error) {
    // A place of 0: an input without lines (a point layer).
    const std::string place = error.line > 0 ? ':' + std::to_string(error.line) : "";
    return Fail(kExitBadFile, options.input + place + ": " + error.message);
  } catch (const SinkError& error) {
    return Fail(kExitBadFile, options.input + ": " + error.message);
  } catch (const std::bad_alloc&) {
    return Fail(kExitBadFile, "out of memory");
  } catch (const textio::RunStopped&) {
    // Every temporary is gone with the unwinding: the run ends by the signal.
    textio::EndByStopSignal();
  }
  return kExitOk;
}

}  // namespace sitehull
