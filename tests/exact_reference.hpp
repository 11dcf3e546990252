#pragma once
// A slow exact model of the hull-area core and of the two programs' shares,
// written apart from the production code so that the two can be compared.
//
// Every value is an exact rational (GMP). Two roundings stand for the
// hardware, each to nearest with ties to even:
//   Ext(q)    to a 64-bit significand with the x87 extended exponent range
//             (the result of every operation inside a formula);
//   Store(q)  to SINGLE, with subnormals, and error 6 beyond its range
//             (every place where a value is kept).
// A stored value is a plain float: it is exactly a SINGLE. Loading one for
// arithmetic or a comparison refuses a subnormal with error 5; a division by
// zero is error 11 (0 / 0 is error 6). Errors are thrown as RefError in the
// order in which the formulas meet them.
//
// Arrays are 1-based like the programs' Work: element 0 is unused.
#include <gmpxx.h>

#include <string>
#include <vector>

namespace exact {

struct RefError {
  int number;
};

struct Pt {
  float x = 0;
  float y = 0;
  friend bool operator==(const Pt&, const Pt&) = default;
};

using Points = std::vector<Pt>;  // [0] unused; Work(1..)

// An exact value with the sign of a zero kept as IEEE arithmetic keeps it
// (x - x is +0, a product or quotient takes the sign of its operands, a
// tiny negative value stored as SINGLE gives -0).
struct Value {
  mpq_class q;
  bool minus = false;  // the sign bit: for a nonzero value, q < 0
};
Value operator+(const Value& a, const Value& b);
Value operator-(const Value& a, const Value& b);
Value operator*(const Value& a, const Value& b);
bool operator<(const Value& a, const Value& b);
bool operator>(const Value& a, const Value& b);
bool operator==(const Value& a, const Value& b);

// Roundings and the checked operations the model is built from.
Value Ext(const Value& v);
float Store(const Value& v);
Value Load(float value);
Value Constant(float value);                        // a 32-bit constant
Value Divide(const Value& a, const Value& b);      // Ext(a / b), checked
Value SquareRoot(const Value& a);                  // correctly rounded to Ext

float PseudoAngle(Pt p1, Pt p2);
// Wraps work[1..n]; work must have room for work[n + 1]. Returns M.
int WrapHull(Points& work, int n);
// The shoelace area of work[1..m], closed by work[m + 1].
float PolygonArea(int m, const Points& work);

// A program's year parameters: the divisor as the value that enters the
// quotient, the rest as the 32-bit constants they are.
struct YearRule {
  Value divisor;
  float area_for_one;
  float minimum_for_two;
  float minimum_for_three;
  float factor_for_two;
};
YearRule PatchsumRule();                    // acres from square feet
YearRule HulrepRule(bool feet);             // hectares from feet or metres
float HulrepDivisor(bool feet);             // the SINGLE the unit answer sets

float TotalArea(int n, Points& work, const YearRule& rule);
float EvaluateYear(int k, Points& work, const YearRule& rule);

// The third column of a year line.
float HulrepShare(float area, float total);    // area x 100 / total
float PatchsumShare(float area, float total);  // area / total

// A whole site file as the programs see it after reading: the sites as
// stored and, per year record, the year's text and its flags.
struct YearRecord {
  std::string field1;
  std::vector<bool> flags;  // one per site
};
struct SiteSet {
  Points sites;  // [1..n]
  std::vector<YearRecord> years;
};

// One line of a report: the area and the share, or the error that the
// line met (the share's division when the total is 0).
struct YearOutcome {
  int k = 0;
  float area = 0;
  float share = 0;
  int error = 0;  // 0, or the error of the area (share not reached) or of the share
  bool area_failed = false;
};
struct RunOutcome {
  int total_error = 0;  // the total's error; nothing follows it
  float total = 0;
  std::vector<YearOutcome> years;  // up to and including the first failing year
};
enum class Program { kPatchsum, kHulrepFeet, kHulrepMetres };
RunOutcome EvaluateRun(Program program, const SiteSet& set);

}  // namespace exact
