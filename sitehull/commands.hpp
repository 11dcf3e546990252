#pragma once
// sitehull's commands as one table: each row is a command's name, its help,
// its own options, where its sites and years come from and what it makes of
// them. The command line, the help and the messages are built from it, so
// adding a command is a row here and the file of its output.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sitehull/options.hpp"
#include "sitehull/sink.hpp"
#include "sitehull/source.hpp"

namespace sitehull {

// Opens the input named on the command line ("-" for standard input).
using SourceMaker = std::unique_ptr<SiteSource> (*)(const std::string& input, const OptionValues& options);
// Makes the output, once the command line has been read.
using SinkMaker = std::unique_ptr<YearSink> (*)(const SinkContext& context);

struct CommandRow {
  std::string name;
  std::string help;
  std::vector<OptionSpec> options;  // beside the options every command takes
  SourceMaker source;
  SinkMaker sink;
  // Whether the output holds areas: only then must the rules fit the
  // coordinates' unit (PATCHSUM's take feet).
  bool areas = true;
};

const std::vector<CommandRow>& Commands();

// Whether `input` is read as a point layer (GDAL reads it as one); else it
// is a site file, as standard input always is.
bool ReadsAsLayer(const std::string& input);

// The row of the command `name`, or null.
const CommandRow* FindCommand(std::string_view name);

}  // namespace sitehull
