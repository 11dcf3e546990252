#include "tests/exact_reference.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace exact {
namespace {

// GMP's limbs through free lists by size: the model makes and drops millions
// of small numbers, and the system allocator (and a sanitizer's even more)
// would take most of its time. Blocks are never given back; the model is
// single-threaded. Installed while the program starts, before any GMP number
// exists (the tests keep none at namespace scope), so every block that comes
// back was handed out here.
class LimbPool {
 public:
  static void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return Checked(std::malloc(size));
    Block*& head = Heads()[c];
    if (head == nullptr) return Checked(std::malloc((c + 1) * kGrain));
    Block* block = head;
    head = block->next;
    return block;
  }
  static void Free(void* memory, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return std::free(memory);
    Block*& head = Heads()[c];
    head = new (memory) Block{head};
  }
  static void* Reallocate(void* memory, std::size_t old_size, std::size_t new_size) {
    if (ClassOf(old_size) == ClassOf(new_size) && ClassOf(old_size) < kClasses) return memory;
    void* fresh = Allocate(new_size);
    std::memcpy(fresh, memory, std::min(old_size, new_size));
    Free(memory, old_size);
    return fresh;
  }

 private:
  struct Block {
    Block* next;
  };
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 32;  // blocks up to 512 bytes
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }
  static void* Checked(void* memory) {
    if (memory == nullptr) std::abort();
    return memory;
  }
  static Block** Heads() {
    static Block* heads[kClasses] = {};
    return heads;
  }
};

const bool kPoolInstalled = [] {
  mp_set_memory_functions(LimbPool::Allocate, LimbPool::Reallocate, LimbPool::Free);
  return true;
}();

constexpr int kErrIllegalFunctionCall = 5;
constexpr int kErrOverflow = 6;
constexpr int kErrDivisionByZero = 11;

// Whether q's denominator is a power of two, as for every value but the
// quotients before their rounding: those round by a shift alone.
bool IsDyadic(const mpq_class& q) { return mpz_popcount(q.get_den_mpz_t()) == 1; }

long BitLength(const mpz_class& z) { return static_cast<long>(mpz_sizeinbase(z.get_mpz_t(), 2)); }

// The exact binary exponent floor(log2 |q|) of a nonzero q.
long FloorLog2(const mpq_class& q) {
  if (IsDyadic(q)) {
    return BitLength(q.get_num()) - 1 - static_cast<long>(mpz_scan1(q.get_den_mpz_t(), 0));
  }
  const mpz_class num = abs(q.get_num());
  const mpz_class& den = q.get_den();
  long e = BitLength(num) - BitLength(den);
  // 2^e <= |q| < 2^(e+2) here; one comparison settles it.
  mpz_class lhs = num;
  mpz_class rhs = den;
  if (e >= 0) {
    rhs <<= static_cast<mp_bitcnt_t>(e);
  } else {
    lhs <<= static_cast<mp_bitcnt_t>(-e);
  }
  if (lhs < rhs) --e;
  return e;
}

// units x 2^exponent as a rational.
mpq_class Scaled(mpz_class units, long exponent) {
  mpq_class v(std::move(units));
  if (exponent >= 0) {
    mpq_mul_2exp(v.get_mpq_t(), v.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
  } else {
    mpq_div_2exp(v.get_mpq_t(), v.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
  }
  return v;
}

// q rounded to `bits` significant bits, nearest with ties to even, with no
// quantum below 2^min_exponent (the format's smallest subnormal).
mpq_class RoundBinary(const mpq_class& q, int bits, long min_exponent) {
  if (q == 0) return q;
  // The quantum of the result: 2^exponent.
  const long exponent = std::max(FloorLog2(q) - (bits - 1), min_exponent);
  mpz_class units;
  bool up = false;
  if (IsDyadic(q)) {
    // q = num / 2^d: the bits of num below the quantum are dropped.
    const long shift = exponent + static_cast<long>(mpz_scan1(q.get_den_mpz_t(), 0));
    if (shift <= 0) return q;  // representable as it is
    const mpz_class magnitude = abs(q.get_num());
    const auto dropped = static_cast<mp_bitcnt_t>(shift);
    mpz_tdiv_q_2exp(units.get_mpz_t(), magnitude.get_mpz_t(), dropped);
    const bool half = mpz_tstbit(magnitude.get_mpz_t(), dropped - 1) != 0;
    const bool below_half = mpz_scan1(magnitude.get_mpz_t(), 0) < dropped - 1;
    up = half && (below_half || mpz_odd_p(units.get_mpz_t()));
  } else {
    mpz_class a = abs(q.get_num());
    mpz_class b = q.get_den();
    if (exponent >= 0) {
      b <<= static_cast<mp_bitcnt_t>(exponent);
    } else {
      a <<= static_cast<mp_bitcnt_t>(-exponent);
    }
    mpz_class rest;
    mpz_fdiv_qr(units.get_mpz_t(), rest.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    const int half = cmp(mpz_class(rest * 2), b);
    up = half > 0 || (half == 0 && mpz_odd_p(units.get_mpz_t()));
  }
  if (up) ++units;
  if (q < 0) units = -units;
  return Scaled(std::move(units), exponent);
}

// Formats: significand bits and the exponent of the smallest subnormal.
constexpr int kExtBits = 64;
constexpr long kExtMinExponent = -16445;
constexpr int kSingleBits = 24;
constexpr long kSingleMinExponent = -149;
constexpr long kSingleLimitLog2 = 128;  // a rounded magnitude of 2^128 overflows

Value C(float value) { return Constant(value); }

Value Make(mpq_class q, bool minus_if_zero) {
  const bool minus = q == 0 ? minus_if_zero : q < 0;
  return {std::move(q), minus};
}

// The stored area, or the minimum when the area is strictly below it.
float AtLeast(float area, float minimum) { return Load(area) < Load(minimum) ? minimum : area; }

// Wraps, closes and divides: the hull area in the unit, stored.
float HullAreaInUnit(int n, Points& work, const Value& divisor) {
  const int m = WrapHull(work, n);
  work[static_cast<std::size_t>(m) + 1] = work[1];
  const float raw = PolygonArea(m, work);
  return Store(Divide(Load(raw), divisor));
}

}  // namespace

Value operator+(const Value& a, const Value& b) {
  // An exact zero sum is -0 only when both terms are -0.
  return Make(a.q + b.q, a.minus && b.minus && a.q == 0 && b.q == 0);
}

Value operator-(const Value& a, const Value& b) { return a + Value{-b.q, !b.minus}; }

Value operator*(const Value& a, const Value& b) { return Make(a.q * b.q, a.minus != b.minus); }

bool operator<(const Value& a, const Value& b) { return a.q < b.q; }
bool operator>(const Value& a, const Value& b) { return a.q > b.q; }
bool operator==(const Value& a, const Value& b) { return a.q == b.q; }

Value Ext(const Value& v) {
  // Nothing the model evaluates comes near the top of the extended range.
  return Make(RoundBinary(v.q, kExtBits, kExtMinExponent), v.minus);
}

float Store(const Value& v) {
  const mpq_class r = RoundBinary(v.q, kSingleBits, kSingleMinExponent);
  if (r == 0) return v.minus ? -0.0f : 0.0f;
  if (FloorLog2(r) >= kSingleLimitLog2) throw RefError{kErrOverflow};
  // A SINGLE's value: exact in double, and then in float.
  return static_cast<float>(r.get_d());
}

Value Constant(float value) { return {mpq_class(static_cast<double>(value)), std::signbit(value)}; }

Value Load(float value) {
  if (std::fpclassify(value) == FP_SUBNORMAL) throw RefError{kErrIllegalFunctionCall};
  return Constant(value);
}

Value Divide(const Value& a, const Value& b) {
  if (b.q == 0) throw RefError{a.q == 0 ? kErrOverflow : kErrDivisionByZero};
  return Ext(Make(a.q / b.q, a.minus != b.minus));
}

Value SquareRoot(const Value& v) {
  if (v.q < 0) throw RefError{kErrIllegalFunctionCall};
  if (v.q == 0) return v;  // the root of -0 is -0
  const mpq_class& a = v.q;
  // sqrt(a) = sqrt(a * 4^s) / 2^s, with s chosen so that the integer part of
  // the scaled root has well over 64 bits. With r = isqrt(floor(a * 4^s)),
  // the root lies in [r, r + 1) and equals r only when nothing was left over;
  // r + 1/4 stands for it otherwise, in the same interval between two
  // rounding boundaries.
  long s = 0;
  const long bits = FloorLog2(a);
  if (bits < 2 * (kExtBits + 8)) s = (2 * (kExtBits + 8) - bits) / 2 + 1;
  mpz_class scaled_num = a.get_num();
  scaled_num <<= static_cast<mp_bitcnt_t>(2 * s);
  mpz_class whole, fraction;
  mpz_fdiv_qr(whole.get_mpz_t(), fraction.get_mpz_t(), scaled_num.get_mpz_t(), a.get_den_mpz_t());
  mpz_class root, rest;
  mpz_sqrtrem(root.get_mpz_t(), rest.get_mpz_t(), whole.get_mpz_t());
  mpq_class value(root);
  if (rest != 0 || fraction != 0) value += mpq_class(1, 4);
  mpq_div_2exp(value.get_mpq_t(), value.get_mpq_t(), static_cast<mp_bitcnt_t>(s));
  return Ext(Value{value, false});
}

float PseudoAngle(Pt p1, Pt p2) {
  const float dx = Store(Ext(Load(p2.x) - Load(p1.x)));
  const float dy = Store(Ext(Load(p2.y) - Load(p1.y)));
  float t = 0;
  if (!(Load(dx) == C(0) && Load(dy) == C(0))) {
    const Value sum = Ext(Load(std::fabs(dx)) + Load(std::fabs(dy)));
    t = Store(Divide(Load(dy), sum));
  }
  if (Load(dx) < C(0)) {
    t = Store(Ext(C(2) - Load(t)));
  } else if (Load(dy) < C(0)) {
    t = Store(Ext(Load(t) + C(4)));
  }
  return Store(Ext(Load(t) * C(90)));
}

int WrapHull(Points& work, int n) {
  int k = 1;
  for (int j = 2; j <= n; ++j) {
    if (Load(work[j].y) < Load(work[k].y)) k = j;
  }
  const int sentinel = n + 1;
  work[sentinel] = work[k];
  int m = 0;
  float a = 0;
  for (;;) {
    ++m;
    std::swap(work[m], work[k]);
    k = sentinel;
    const float p = a;
    a = 360;
    for (int j = m + 1; j <= sentinel; ++j) {
      const float theta = PseudoAngle(work[m], work[j]);
      if (Load(theta) > Load(p) && Load(theta) < Load(a)) {
        k = j;
        a = theta;
      }
    }
    if (k == sentinel) return m;
  }
}

float PolygonArea(int m, const Points& work) {
  float s = 0;
  for (int i = 1; i <= m; ++i) s = Store(Ext(Ext(Load(work[i].x) * Load(work[i + 1].y)) + Load(s)));
  for (int i = 1; i <= m; ++i) s = Store(Ext(Load(s) - Ext(Load(work[i + 1].x) * Load(work[i].y))));
  return Store(Ext(Load(s) * C(0.5f)));
}

YearRule PatchsumRule() { return {Value{43560}, 1.0f, 1.0f, 1.0f, 3.1416f}; }

float HulrepDivisor(bool feet) {
  if (!feet) return 10000.0f;
  // A foot is 0.3048 m exactly: 10000 / 0.3048^2 square feet in a hectare.
  const mpq_class foot(3048, 10000);
  return Store(Value{mpq_class(10000) / (foot * foot)});
}

YearRule HulrepRule(bool feet) { return {C(HulrepDivisor(feet)), 0.1f, 0.1f, 1.0f, 3.1416f}; }

float TotalArea(int n, Points& work, const YearRule& rule) {
  return HullAreaInUnit(n, work, rule.divisor);
}

float EvaluateYear(int k, Points& work, const YearRule& rule) {
  if (k >= 3) return AtLeast(HullAreaInUnit(k, work, rule.divisor), rule.minimum_for_three);
  if (k == 1) return rule.area_for_one;
  if (k == 2) {
    const Value dx = Ext(Load(work[1].x) - Load(work[2].x));
    const Value dy = Ext(Load(work[1].y) - Load(work[2].y));
    const Value distance = SquareRoot(Ext(Ext(dx * dx) + Ext(dy * dy)));
    const float area = Store(Divide(Ext(distance * Load(rule.factor_for_two)), rule.divisor));
    return AtLeast(area, rule.minimum_for_two);
  }
  return 0;
}

float HulrepShare(float area, float total) {
  return Store(Divide(Ext(Load(area) * C(100)), Load(total)));
}

float PatchsumShare(float area, float total) { return Store(Divide(Load(area), Load(total))); }

RunOutcome EvaluateRun(Program program, const SiteSet& set) {
  const YearRule rule = program == Program::kPatchsum ? PatchsumRule()
                                                     : HulrepRule(program == Program::kHulrepFeet);
  const int n = static_cast<int>(set.sites.size()) - 1;
  RunOutcome run;
  Points work(101);
  std::copy(set.sites.begin(), set.sites.end(), work.begin());
  try {
    run.total = TotalArea(n, work, rule);
  } catch (const RefError& error) {
    run.total_error = error.number;
    return run;
  }
  for (const YearRecord& record : set.years) {
    YearOutcome year;
    std::fill(work.begin(), work.end(), Pt{});
    for (int c = 1; c <= n; ++c) {
      if (record.flags[static_cast<std::size_t>(c) - 1]) work[static_cast<std::size_t>(++year.k)] = set.sites[c];
    }
    try {
      year.area = EvaluateYear(year.k, work, rule);
    } catch (const RefError& error) {
      year.error = error.number;
      year.area_failed = true;
      run.years.push_back(year);
      return run;
    }
    try {
      year.share = program == Program::kPatchsum ? PatchsumShare(year.area, run.total)
                                                 : HulrepShare(year.area, run.total);
    } catch (const RefError& error) {
      year.error = error.number;
      run.years.push_back(year);
      return run;
    }
    run.years.push_back(year);
  }
  return run;
}

}  // namespace exact
