#pragma once
// A command's own options as data: what the command line offers, and the
// values given, by option name (a flag given has the value "").
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sitehull {

struct OptionSpec {
  std::string name;        // as typed: "--year"
  std::string value_name;  // in the help: "YEAR"; empty for a flag, which takes no value
  std::string help;
  // The values allowed, the default first; empty for any text and no default.
  std::vector<std::string> choices = {};
  // For a free text: whether it is a value the option takes (any, when
  // null); another is a usage error that shows `value_name`.
  bool (*valid)(const std::string& given) = nullptr;
};

// Options that do not fit the input or each other, found after the command
// line was read: bad usage.
struct OptionError {
  std::string message;
};

class OptionValues {
 public:
  void Set(const std::string& name, std::string value) { values_[name] = std::move(value); }
  // The value given for `name`, if any.
  std::optional<std::string> Find(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace sitehull
