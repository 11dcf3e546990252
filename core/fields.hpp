#pragma once
// Field splitting: one line of the site file cut at blanks into Fields.
#include <string_view>

#include "core/arrays.hpp"

namespace core {

inline constexpr int kMaxFields = FieldArray::kCapacity;  // 100

// Cuts `line` into fields at blanks (code 32 only; tabs and every other
// character belong to their field) and stores them in fields(1..count).
//
// - Leading blanks are skipped and a run of blanks is one separator.
// - A line that is empty, all blanks, or ends in a blank has one more field,
//   the empty string, so count is never 0.
// - Only elements 1..count are written; higher elements keep what earlier
//   calls left there (Fields is never cleared: callers read fixed positions
//   and rely on the inherited values).
// - A line with more than 100 fields keeps its first 100 and drops the rest;
//   count is then 100. Nothing outside `fields` is touched.
//
// Runs in time linear in the length of the line. Raises no error.
void SplitFields(std::string_view line, SINGLE& count, FieldArray& fields);

}  // namespace core
