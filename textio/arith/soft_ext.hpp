#pragma once
// SoftExt: the evaluation type in software, for processors whose hardware has
// no 64-bit-significand format.
//
// Every operation rounds its exact result once to 64 bits, to nearest, ties to
// even, so within the x87 range each result equals the x87 result with the
// precision control at 64 bits (the exponent range is UnpackedExt's, far
// wider than the x87 one).
//
// Most values the programs form are doubles exactly: every float, and the
// differences, sums and short products of floats. SoftExt keeps such a value
// as that double (the short form) and computes on two short operands with the
// hardware's double arithmetic, checking that the double result is exact:
// then it is the exact result, and so its 64-bit rounding too. Any other value
// is in the long form: its 64-bit significand beside a double that rounds to
// float as the value does; an operation that meets one, or whose double
// result may be inexact, unpacks its operands into UnpackedExt and computes
// in integers. A quotient of two short operands takes a double estimate and
// finishes the 64 bits from its exact integer remainder.
#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "textio/arith/unpacked_ext.hpp"

// The short form needs double arithmetic that rounds each operation to
// double (not to a wider register format).
static_assert(FLT_EVAL_METHOD == 0, "SoftExt needs double operations rounded to double");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<float>::is_iec559);

namespace textio {

class SoftExt {
 public:
  static constexpr std::int32_t kMaxExponent = UnpackedExt::kMaxExponent;
  static constexpr std::int32_t kMinExponent = UnpackedExt::kMinExponent;

  // +0.
  constexpr SoftExt() = default;
  // Exact widening; a float or double infinity or NaN stays one.
  // The conversions are implicit, as they are for the hardware type, so
  // that mixed expressions such as x * 0.5f or x < 0 read the same for both.
  constexpr SoftExt(float value) : double_(value) {}
  constexpr SoftExt(double value) : double_(value) {}
  // Exact for every integer type up to 64 bits.
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  constexpr SoftExt(I value);

  // (-1)^negative x significand x 2^exponent2, exactly; a value outside the
  // exponent range becomes an infinity or a zero of that sign.
  static SoftExt FromParts(bool negative, std::int64_t exponent2, std::uint64_t significand);
  static SoftExt Infinity(bool negative) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  static SoftExt QuietNan() { return std::numeric_limits<double>::quiet_NaN(); }

  // The parts of a nonzero finite value: Significand() has its top bit set,
  // Exponent() is the power of that bit. Zeros, infinities and NaN report 0.
  bool Negative() const { return Unpack().Negative(); }
  std::int32_t Exponent() const { return Unpack().Exponent(); }
  std::uint64_t Significand() const { return Unpack().Significand(); }
  bool IsZero() const { return significand_ == 0 && double_ == 0; }
  bool IsInf() const { return significand_ == 0 && (Bits(double_) << 1) == kInfinityBits << 1; }
  bool IsNan() const { return significand_ == 0 && double_ != double_; }
  bool IsFinite() const { return significand_ != 0 || (Bits(double_) & kInfinityBits) != kInfinityBits; }

  friend SoftExt operator+(SoftExt a, SoftExt b) {
    if (BothShort(a, b)) [[likely]] {
      const double sum = a.double_ + b.double_;
      if (SumIsExact(a.double_, b.double_, sum)) [[likely]] return sum;
    }
    return AddUnpacked(a, b);
  }
  friend SoftExt operator-(SoftExt a, SoftExt b) {
    if (BothShort(a, b)) [[likely]] {
      const double difference = a.double_ - b.double_;
      if (SumIsExact(a.double_, -b.double_, difference)) [[likely]] return difference;
    }
    return AddUnpacked(a, -b);
  }
  friend SoftExt operator*(SoftExt a, SoftExt b) {
    if (BothShort(a, b)) [[likely]] {
      const double product = a.double_ * b.double_;
      if (ProductIsExact(a.double_, b.double_, product)) [[likely]] return product;
    }
    return MultiplyUnpacked(a, b);
  }
  friend SoftExt operator/(SoftExt a, SoftExt b) {
    SoftExt quotient;
    if (BothShort(a, b) && QuotientOfDoubles(a.double_, b.double_, quotient)) [[likely]] return quotient;
    return DivideUnpacked(a, b);
  }

  // The sign is the top bit of double_ in both forms.
  friend SoftExt operator-(SoftExt a) {
    a.double_ = std::bit_cast<double>(Bits(a.double_) ^ kSignBit);
    return a;
  }
  SoftExt& operator+=(SoftExt b) { return *this = *this + b; }
  SoftExt& operator-=(SoftExt b) { return *this = *this - b; }
  SoftExt& operator*=(SoftExt b) { return *this = *this * b; }
  SoftExt& operator/=(SoftExt b) { return *this = *this / b; }

  // Exact comparisons: -0 equals +0; NaN is unordered (only != holds).
  // Between short forms they are the double comparisons.
  friend bool operator==(SoftExt a, SoftExt b) {
    return BothShort(a, b) ? a.double_ == b.double_ : OrderUnpacked(a, b) == Order::kEqual;
  }
  friend bool operator!=(SoftExt a, SoftExt b) { return !(a == b); }
  friend bool operator<(SoftExt a, SoftExt b) {
    return BothShort(a, b) ? a.double_ < b.double_ : OrderUnpacked(a, b) == Order::kLess;
  }
  friend bool operator>(SoftExt a, SoftExt b) { return b < a; }
  friend bool operator<=(SoftExt a, SoftExt b) {
    if (BothShort(a, b)) return a.double_ <= b.double_;
    const Order order = OrderUnpacked(a, b);
    return order == Order::kLess || order == Order::kEqual;
  }
  friend bool operator>=(SoftExt a, SoftExt b) { return b <= a; }

  // One rounding to float / double, nearest even, subnormals included;
  // a magnitude that rounds beyond the format's range gives an infinity.
  // The hardware's narrowing of double_ rounds to float as the value would,
  // in both forms (see Long).
  friend float ExtToFloat(SoftExt x) { return static_cast<float>(x.double_); }
  friend double ExtToDouble(SoftExt x) {
    if (x.significand_ == 0) [[likely]] return x.double_;
    return ExtToDouble(x.Unpack());
  }
  // Correctly rounded square root: -0 for -0, NaN below zero.
  friend SoftExt ExtSqrt(SoftExt x);
  // Nearest integral value, ties to even, keeping the sign of a zero result.
  friend SoftExt ExtRoundEven(SoftExt x);
  friend SoftExt ExtAbs(SoftExt x) {
    x.double_ = std::bit_cast<double>(Bits(x.double_) & ~kSignBit);
    return x;
  }
  friend bool ExtIsNan(SoftExt x) { return x.IsNan(); }

 private:
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
  static constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
  static constexpr std::uint64_t kFraction = kHiddenBit - 1;
  static constexpr std::uint64_t kLargeField = std::uint64_t{0x7FE} << 52;
  static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

  enum class Order { kLess, kEqual, kGreater, kUnordered };

  // 128-bit integers are a GCC and Clang extension on 64-bit targets.
  __extension__ using I128 = __int128;

  static constexpr std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
  // The biased exponent field of a double: 0 for zeros and subnormals,
  // 0x7FF for infinities and NaN.
  static constexpr std::uint64_t Field(std::uint64_t bits) { return bits >> 52 & 0x7FF; }

  static bool BothShort(SoftExt a, SoftExt b) { return (a.significand_ | b.significand_) == 0; }

  // A long value (top bit of the significand set). For an exponent from
  // -1022 to 1022, double_ is the value rounded to odd at 53 bits: the 53
  // leading bits, the last one set when any bit below it is. Rounding that
  // to nearest float gives the float nearest the value, because 53 bits are
  // at least two more than a float keeps (a tie stays a tie, everything
  // else stays on its side of it). Beyond those exponents double_ has the
  // value's sign, the exponent field 0x7FE (above) or 0 (below), which
  // round to an infinity or a zero as the value does, and the exponent in
  // its low 32 bits.
  static constexpr SoftExt Long(std::uint32_t negative, std::int32_t exponent, std::uint64_t significand) {
    const std::uint64_t sign = std::uint64_t{negative} << 63;
    SoftExt x;
    x.double_ = std::bit_cast<double>(
        exponent >= -1022 && exponent <= 1022
            ? sign | static_cast<std::uint64_t>(exponent + 1023) << 52 | (significand >> 11 & kFraction) |
                  ((significand & 0x7FF) != 0)
            : sign | (exponent > 0 ? kLargeField : 0) | static_cast<std::uint32_t>(exponent));
    x.significand_ = significand;
    return x;
  }

  UnpackedExt Unpack() const {
    if (significand_ == 0) return UnpackedExt(double_);
    const std::uint64_t bits = Bits(double_);
    const std::uint64_t field = Field(bits);
    const std::int32_t exponent = field - 1 < 0x7FD ? static_cast<std::int32_t>(field) - 1023
                                                    : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return UnpackedExt(static_cast<std::uint32_t>(bits >> 63), exponent, significand_);
  }
  // The short form when the value is a normal double, else the long form.
  static SoftExt Pack(UnpackedExt x);

  // Whether sum = a + b exactly. When |a| >= |b|, sum - a is computed
  // exactly, so it equals b just when the sum is exact; when |b| >= |a| the
  // same holds for sum - b and a. Both tests together need no comparison of
  // the magnitudes. They compare bit patterns, which costs less than two
  // floating comparisons: a zero of the other sign fails them and only takes
  // the integer path, and so do an infinite sum or operand. A NaN operand
  // passes only with the NaN as the sum.
  static bool SumIsExact(double a, double b, double sum) {
    return ((Bits(sum - a) ^ Bits(b)) | (Bits(sum - b) ^ Bits(a))) == 0;
  }

  // Whether product = a * b exactly: the significands have at most 53 bits
  // together (their trailing zeros, with the hidden bit set, add up to 53 or
  // more; for a subnormal operand that overstates its width) and the product
  // is a normal double with room below it, so nothing rounds. Zeros,
  // infinities and NaN take the integer path.
  static bool ProductIsExact(double a, double b, double product) {
    return Field(Bits(product)) - 2 < 0x7FE - 1 &&
           std::countr_zero(Bits(a) | kHiddenBit) + std::countr_zero(Bits(b) | kHiddenBit) >= 53;
  }

  // a / b for normal doubles, with one hardware division, that of the
  // divisor's significand B: M = 2^106 / B rounded to double, within a
  // relative 2^-53 (2^53 < M <= 2^54). With the dividend's significand A,
  // A x M rounded to double has the significand Q of a quotient q within two
  // units of its last place, so the remainder a - q b is R x 2^k exactly for
  // R = A x 2^shift - Q x B with |R| about 2 B at most (below 2^55): 64-bit
  // wrapping arithmetic gives it. The 11 bits that complete the 64-bit significand Q x 2^11 + n
  // are n = R x 2^11 / B rounded to an integer (|n| <= 4097), from the
  // estimate R x M / 2^64 of R x 2^42 / B, good to within 2: its integral
  // part gives n unless it lies within 2 of a half (an exact half cannot
  // arise: a quotient with a 65-bit significand needs an operand of as many
  // bits). Undecided halves, results that leave the binade of Q, zeros and
  // every other operand take the integer path.
  static bool QuotientOfDoubles(double a, double b, SoftExt& result) {
    const std::uint64_t a_bits = Bits(a), b_bits = Bits(b);
    const std::uint64_t sign = (a_bits ^ b_bits) & kSignBit;
    if (Field(a_bits) - 1 >= 0x7FE || Field(b_bits) - 1 >= 0x7FE) [[unlikely]] {
      // A zero over a normal divisor is the zero of the quotient's sign.
      result = std::bit_cast<double>(sign);
      return (a_bits << 1) == 0 && Field(b_bits) - 1 < 0x7FE;
    }
    // The significands as doubles (exponent field of 2^52) and as integers.
    constexpr std::uint64_t kIntegral = std::uint64_t{1023 + 52} << 52;
    const double reciprocal = 0x1p106 / std::bit_cast<double>((b_bits & kFraction) | kIntegral);
    const std::uint64_t p_bits = Bits(std::bit_cast<double>((a_bits & kFraction) | kIntegral) * reciprocal);
    const auto p_exponent = static_cast<int>(Field(p_bits)) - 1023;  // 105 to 107
    const std::int32_t exponent = static_cast<int>(Field(a_bits)) - static_cast<int>(Field(b_bits)) + p_exponent - 106;
    if (static_cast<std::uint32_t>(exponent + 1022) > 2044) [[unlikely]] return false;
    const std::uint64_t a_significand = (a_bits & kFraction) | kHiddenBit;
    const std::uint64_t b_significand = (b_bits & kFraction) | kHiddenBit;
    const std::uint64_t q_significand = (p_bits & kFraction) | kHiddenBit;
    const auto remainder =
        static_cast<std::int64_t>((a_significand << (158 - p_exponent)) - q_significand * b_significand);
    const auto scaled = static_cast<std::uint64_t>(
        static_cast<I128>(remainder) * static_cast<std::int64_t>(reciprocal) >> 64);
    // Bits 31 and up of scaled + 2^30 are n; the bits below are its distance
    // above a half, to be more than 2 from 0 and from 2^31.
    const std::uint64_t rounded = scaled + (std::uint64_t{1} << 30);
    if (((rounded + 2) & ((std::uint64_t{1} << 31) - 1)) < 4) [[unlikely]] return false;
    const std::uint64_t significand = (q_significand << 11) + static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded) >> 31);
    // Within 2^63..2^64 (a wrap past 2^64 clears the top bit), and at 2^63
    // only when exact: below it the 64-bit places are finer.
    if (significand - (kTopBit + 1) >= kTopBit - 1 && remainder != 0) [[unlikely]] return false;
    // Rounded to odd at 53 bits as the long form keeps it; a short value
    // when that is exact.
    const bool inexact = (significand & 0x7FF) != 0;
    result.double_ = std::bit_cast<double>(sign | static_cast<std::uint64_t>(exponent + 1023) << 52 |
                                           (significand >> 11 & kFraction) | inexact);
    result.significand_ = inexact ? significand : 0;
    return true;
  }

  static SoftExt AddUnpacked(SoftExt a, SoftExt b);
  static SoftExt MultiplyUnpacked(SoftExt a, SoftExt b);
  static SoftExt DivideUnpacked(SoftExt a, SoftExt b);
  static Order OrderUnpacked(SoftExt a, SoftExt b);

  // Short form: significand_ is 0 and the value is double_, any double
  // (zeros, subnormals, infinities and NaN included). Long form: significand_
  // has its top bit set and double_ stands in for the value (Long).
  double double_ = 0.0;
  std::uint64_t significand_ = 0;
};

template <std::integral I>
  requires(!std::same_as<I, bool>)
constexpr SoftExt::SoftExt(I value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  bool negative = false;
  if constexpr (std::is_signed_v<I>) {
    // Two's complement negation in 64 bits gives the magnitude even for the
    // most negative value.
    negative = value < 0;
    if (negative) magnitude = 0 - magnitude;
  }
  // A magnitude of at most 53 significant bits converts exactly.
  if (magnitude == 0 || std::bit_width(magnitude) - std::countr_zero(magnitude) <= 53) {
    double_ = static_cast<double>(value);
    return;
  }
  const int zeros = std::countl_zero(magnitude);
  *this = Long(negative, 63 - zeros, magnitude << zeros);
}

}  // namespace textio
