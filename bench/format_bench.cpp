// Free format beside the C library's "%.7G", a template rendering, and
// ParseNumber beside strtod, over the same inputs in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "textio/format/decimal.hpp"
#include "textio/format/freeformat.hpp"
#include "textio/format/numtemplate.hpp"
#include "textio/format/parsenumber.hpp"

namespace {

// Values of the kind the reports hold: areas, shares of the total and
// coordinates; with `scale` 1e-20 instead, tiny values that take the exact
// (big-integer) path of the decimal expansion.
std::vector<float> SampleValues(float scale = 0) {
  std::vector<float> values;
  // The fixed start value makes each call return the same 1024 values, so benchmarks that pass the
  // same scale time the same inputs.
  std::uint32_t lcg = 1;
  for (int i = 0; i < 1024; ++i) {
    lcg = lcg * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly, and dividing by 2^24 gives a value
    // from 0 up to but not including 1. The first step yields 1015568748, shifted to 3967065, so
    // unit is about 0.23646 and the first area about 1182.28.
    const float unit = static_cast<float>(lcg >> 8) / 16777216.0f;
    if (scale != 0) {
      values.push_back(unit * scale);
      continue;
    }
    switch (i % 3) {
      case 0: values.push_back(unit * 5000.0f); break;                 // areas
      case 1: values.push_back(unit); break;                           // shares of the total
      default: values.push_back(2000000.0f + unit * 100000.0f); break;  // coordinates in feet
    }
  }
  return values;
}

// Turns the default samples into text with two decimals; the first area, about 1182.28, becomes
// "3182.28". The largest results have ten characters, well inside buf.
std::vector<std::string> SampleFields() {
  std::vector<std::string> fields;
  char buf[32];
  for (const float v : SampleValues()) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v) + 2000.0);
    fields.emplace_back(buf);
  }
  return fields;
}

void BM_FreeFormat(benchmark::State& state) {
  const std::vector<float> values = SampleValues();
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at the end of the values, so any iteration count works; DoNotOptimize keeps
    // the unused result from being discarded.
    benchmark::DoNotOptimize(textio::FreeFormat(values[i++ % values.size()]));
  }
}
BENCHMARK(BM_FreeFormat);

void BM_FreeFormatTiny(benchmark::State& state) {
  const std::vector<float> values = SampleValues(1e-20f);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::FreeFormat(values[i++ % values.size()]));
  }
}
BENCHMARK(BM_FreeFormatTiny);

void BM_SnprintfG7(benchmark::State& state) {
  const std::vector<float> values = SampleValues();
  std::size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(values[i++ % values.size()]));
    // Building the string is part of the timed work, along with the formatting.
    benchmark::DoNotOptimize(std::string(buf));
  }
}
BENCHMARK(BM_SnprintfG7);

void BM_SnprintfG7Tiny(benchmark::State& state) {
  const std::vector<float> values = SampleValues(1e-20f);
  std::size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(values[i++ % values.size()]));
    benchmark::DoNotOptimize(std::string(buf));
  }
}
BENCHMARK(BM_SnprintfG7Tiny);

void BM_RenderTemplateField(benchmark::State& state) {
  const std::vector<float> values = SampleValues();
  // Areas and shares fit four integer places, but the coordinates have seven digits, so about a
  // third of the renderings are of values too large for the field.
  const textio::NumericField field{4, true, 2};  // "####.##"
  std::size_t i = 0;
  for (auto _ : state) {
    // The decimal expansion is timed together with the rendering.
    benchmark::DoNotOptimize(textio::RenderField(textio::ExpandSingle(values[i++ % values.size()]), field));
  }
}
BENCHMARK(BM_RenderTemplateField);

void BM_ParseNumber(benchmark::State& state) {
  const std::vector<std::string> fields = SampleFields();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::ParseNumber(fields[i++ % fields.size()]));
  }
}
BENCHMARK(BM_ParseNumber);

void BM_Strtod(benchmark::State& state) {
  const std::vector<std::string> fields = SampleFields();
  std::size_t i = 0;
  for (auto _ : state) {
    // These are the same fields BM_ParseNumber reads, built before the timing starts.
    benchmark::DoNotOptimize(std::strtod(fields[i++ % fields.size()].c_str(), nullptr));
  }
}
BENCHMARK(BM_Strtod);

}  // namespace

// This defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
