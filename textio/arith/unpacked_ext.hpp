#pragma once
// UnpackedExt: the integer arithmetic of the software evaluation type. SoftExt
// keeps most values as plain doubles and computes with those where the result
// is exact; every other operation unpacks its operands into this form.
//
// A value is (-1)^sign x significand x 2^(exponent - 63): a 64-bit significand
// with its leading bit explicit and set, and an exponent (the power of that
// leading bit) from kMinExponent to kMaxExponent, far wider than the x87
// extended range (-16382..16383), so no value that the programs can form ever
// leaves it. Beyond that range a result becomes an infinity (too large) or a
// zero of the same sign (too small); inside it there are no subnormals.
// Zeros are signed, infinities and a quiet NaN follow IEEE 754.
//
// Every operation rounds its exact result once to 64 bits, to nearest, ties to
// even, so within the x87 range each result equals the x87 result with the
// precision control at 64 bits. The binary operators inline their common case
// (both operands nonzero and finite) and leave the rest to out-of-line code.
// UnpackedExt is no evaluation type by itself: code uses Ext (ext.hpp).
#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace textio {

class UnpackedExt {
 public:
  static constexpr std::int32_t kMaxExponent = 1 << 24;
  static constexpr std::int32_t kMinExponent = -(1 << 24);

  // +0.
  constexpr UnpackedExt() = default;
  // Exact widening; a float or double infinity or NaN stays one.
  // The conversions are implicit, as they are for the hardware type, so
  // that mixed expressions such as x * 0.5f or x < 0 read the same for both.
  UnpackedExt(float value);
  UnpackedExt(double value);
  // Exact for every integer type up to 64 bits.
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  constexpr UnpackedExt(I value);

  // (-1)^negative x significand x 2^exponent2, exactly; a value outside the
  // exponent range becomes an infinity or a zero of that sign.
  static UnpackedExt FromParts(bool negative, std::int64_t exponent2, std::uint64_t significand);
  static UnpackedExt Infinity(bool negative);
  static UnpackedExt QuietNan();

  // The parts of a nonzero finite value: Significand() has its top bit set,
  // Exponent() is the power of that bit. Zeros, infinities and NaN report 0.
  bool Negative() const { return negative_ != 0; }
  std::int32_t Exponent() const { return IsFinite() && significand_ ? exponent_ : 0; }
  std::uint64_t Significand() const { return IsFinite() ? significand_ : 0; }
  bool IsZero() const { return significand_ == 0 && exponent_ == kZeroExponent; }
  bool IsInf() const { return significand_ == 0 && exponent_ == kSpecialExponent; }
  bool IsNan() const { return significand_ != 0 && exponent_ == kSpecialExponent; }
  bool IsFinite() const { return exponent_ != kSpecialExponent; }

  friend UnpackedExt operator+(UnpackedExt a, UnpackedExt b) {
    if (!BothNormal(a, b)) [[unlikely]] return AddSpecial(a, b);
    return AddNormal(a, b);
  }
  friend UnpackedExt operator-(UnpackedExt a, UnpackedExt b) { return a + -b; }
  friend UnpackedExt operator*(UnpackedExt a, UnpackedExt b) {
    if (!BothNormal(a, b)) [[unlikely]] return MultiplySpecial(a, b);
    // The 128-bit product is exact; its top bit is bit 127 or bit 126.
    U128 product = static_cast<U128>(a.significand_) * b.significand_;
    const auto carry = static_cast<std::int32_t>(product >> 127);
    product <<= 1 - carry;
    return RoundAndPack(a.negative_ ^ b.negative_, a.exponent_ + b.exponent_ + carry, product);
  }

  friend UnpackedExt operator/(UnpackedExt a, UnpackedExt b) {
    if (!BothNormal(a, b)) [[unlikely]] return DivideSpecial(a, b);
    // The dividend is shifted so that the quotient has exactly 64 bits
    // (2^63 <= q < 2^64); the remainder against the divisor then tells
    // whether the rest is zero, below half, exactly half or above half.
    const bool a_not_less = a.significand_ >= b.significand_;
    const U128 dividend = static_cast<U128>(a.significand_) << (a_not_less ? 63 : 64);
    const auto quotient = static_cast<std::uint64_t>(dividend / b.significand_);
    const auto remainder =
        static_cast<std::uint64_t>(dividend - static_cast<U128>(quotient) * b.significand_);
    const std::uint64_t to_divisor = b.significand_ - remainder;  // remainder < divisor
    const std::uint64_t rest = remainder == 0            ? 0
                               : remainder < to_divisor  ? 1
                               : remainder == to_divisor ? kTopBit
                                                         : ~std::uint64_t{0};
    return RoundAndPack(a.negative_ ^ b.negative_, a.exponent_ - b.exponent_ - !a_not_less,
                        static_cast<U128>(quotient) << 64 | rest);
  }

  friend UnpackedExt operator-(UnpackedExt a) {
    a.negative_ ^= 1;
    return a;
  }
  UnpackedExt& operator+=(UnpackedExt b) { return *this = *this + b; }
  UnpackedExt& operator-=(UnpackedExt b) { return *this = *this - b; }
  UnpackedExt& operator*=(UnpackedExt b) { return *this = *this * b; }
  UnpackedExt& operator/=(UnpackedExt b) { return *this = *this / b; }

  // Exact comparisons: -0 equals +0; NaN is unordered (only != holds).
  friend bool operator==(UnpackedExt a, UnpackedExt b) {
    return !a.IsNan() && !b.IsNan() && OrderKey(a) == OrderKey(b);
  }
  friend bool operator!=(UnpackedExt a, UnpackedExt b) { return !(a == b); }
  friend bool operator<(UnpackedExt a, UnpackedExt b) {
    return !a.IsNan() && !b.IsNan() && OrderKey(a) < OrderKey(b);
  }
  friend bool operator>(UnpackedExt a, UnpackedExt b) { return b < a; }
  friend bool operator<=(UnpackedExt a, UnpackedExt b) {
    return !a.IsNan() && !b.IsNan() && OrderKey(a) <= OrderKey(b);
  }
  friend bool operator>=(UnpackedExt a, UnpackedExt b) { return b <= a; }

  // One rounding to float / double, nearest even, subnormals included;
  // a magnitude that rounds beyond the format's range gives an infinity.
  friend float ExtToFloat(UnpackedExt x) {
    // The common case, a normal float result, with fixed shifts: 24 bits
    // kept, 40 rounded away. A carry out of the kept bits moves into the
    // exponent field, up to the infinity's pattern past the largest.
    const auto field = static_cast<std::uint32_t>(x.exponent_ + 126);
    if (field < 254) [[likely]] {
      const std::uint64_t kept = x.significand_ >> 40;
      const std::uint64_t rest = x.significand_ << 24;
      const std::uint64_t rounded = kept + ((rest > kTopBit) | ((rest == kTopBit) & kept));
      return std::bit_cast<float>(static_cast<std::uint32_t>(
          (static_cast<std::uint64_t>(x.negative_) << 31) | ((std::uint64_t{field} << 23) + rounded)));
    }
    return std::bit_cast<float>(static_cast<std::uint32_t>(x.RoundToBinary<24, -126, 127>()));
  }
  friend double ExtToDouble(UnpackedExt x) {
    return std::bit_cast<double>(x.RoundToBinary<53, -1022, 1023>());
  }
  // Correctly rounded square root: -0 for -0, NaN below zero.
  friend UnpackedExt ExtSqrt(UnpackedExt x);
  // Nearest integral value, ties to even, keeping the sign of a zero result.
  friend UnpackedExt ExtRoundEven(UnpackedExt x);
  friend UnpackedExt ExtAbs(UnpackedExt x) {
    x.negative_ = 0;
    return x;
  }
  friend bool ExtIsNan(UnpackedExt x) { return x.IsNan(); }

 private:
  friend class SoftExt;

  // 128-bit integers are a GCC and Clang extension on 64-bit targets.
  __extension__ using U128 = unsigned __int128;
  __extension__ using I128 = __int128;
  static constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
  // A zero has significand 0 and this exponent, so that OrderKey is 0.
  static constexpr std::int32_t kZeroExponent = kMinExponent - 1;
  // Infinities (significand 0) and NaN (significand 1) carry this exponent.
  // Neither has the top bit set, so one AND of two significands tells whether
  // both operands are ordinary nonzero finite numbers.
  static constexpr std::int32_t kSpecialExponent = kMaxExponent + 1;

  constexpr UnpackedExt(std::uint32_t negative, std::int32_t exponent, std::uint64_t significand)
      : significand_(significand), exponent_(exponent), negative_(negative) {}

  static bool BothNormal(UnpackedExt a, UnpackedExt b) { return (a.significand_ & b.significand_) & kTopBit; }

  // A signed 128-bit key that orders all non-NaN values as numbers:
  // the magnitude is (exponent - kZeroExponent, significand), negated for a
  // negative sign, so both zeros give 0 and the infinities lie beyond all.
  static I128 OrderKey(UnpackedExt x) {
    const U128 magnitude = static_cast<U128>(static_cast<std::uint64_t>(
                               static_cast<std::int64_t>(x.exponent_) - kZeroExponent))
                               << 64 |
                           x.significand_;
    const I128 key = static_cast<I128>(magnitude);
    return x.negative_ ? -key : key;
  }

  static int CountLeadingZeros(U128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    return high ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
  }

  // Rounds bits (top bit set, i.e. a value in [2^127, 2^128) standing for
  // 2^exponent .. 2^(exponent+1)) to 64 bits, nearest even, and checks the
  // exponent range.
  static UnpackedExt RoundAndPack(std::uint32_t negative, std::int32_t exponent, U128 bits) {
    std::uint64_t significand = static_cast<std::uint64_t>(bits >> 64);
    const auto rest = static_cast<std::uint64_t>(bits);
    significand += (rest > kTopBit) | ((rest == kTopBit) & significand);
    if (significand == 0) [[unlikely]] {  // carried out of the top bit
      significand = kTopBit;
      ++exponent;
    }
    return Pack(negative, exponent, significand);
  }

  // An exact result with its top bit set, checked against the exponent range.
  static UnpackedExt Pack(std::uint32_t negative, std::int32_t exponent, std::uint64_t significand) {
    if (exponent < kMinExponent || exponent > kMaxExponent) [[unlikely]]
      return OutOfRange(negative, exponent);
    return UnpackedExt(negative, exponent, significand);
  }

  // a + b for nonzero finite a and b. Written without branches on the data
  // where it can be: which operand is larger and whether the signs differ
  // are coin tosses in coordinate differences, and a mispredicted branch
  // costs more than the arithmetic of both ways.
  static UnpackedExt AddNormal(UnpackedExt a, UnpackedExt b) {
    // Step 1: x becomes the operand of larger magnitude, y the other; the
    // sign of x is the sign of the result unless the two cancel exactly.
    const bool b_larger = (a.exponent_ < b.exponent_) |
                          ((a.exponent_ == b.exponent_) & (a.significand_ < b.significand_));
    const std::uint64_t swap = 0 - static_cast<std::uint64_t>(b_larger);
    const std::uint64_t significand_flip = (a.significand_ ^ b.significand_) & swap;
    const std::uint32_t exponent_flip =
        static_cast<std::uint32_t>(a.exponent_ ^ b.exponent_) & static_cast<std::uint32_t>(swap);
    const std::uint64_t x_significand = a.significand_ ^ significand_flip;
    const std::uint64_t y_significand = b.significand_ ^ significand_flip;
    const auto x_exponent = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.exponent_) ^ exponent_flip);
    const auto y_exponent = static_cast<std::int32_t>(static_cast<std::uint32_t>(b.exponent_) ^ exponent_flip);
    const std::uint32_t negative = a.negative_ ^ ((a.negative_ ^ b.negative_) & static_cast<std::uint32_t>(swap));
    // Step 2: both significands as 128-bit numbers with the top of x at bit
    // 126, y shifted right by the exponent difference. Up to a shift of 63
    // nothing is lost; beyond it the lost bits are kept as a sticky bit 0,
    // which lies far below the rounding position (after a subtraction the
    // result then moves by at most one bit).
    const auto shift = static_cast<std::uint32_t>(x_exponent - y_exponent);
    // The frequent exact case first: y aligned to x loses no bits (values
    // widened from float have 40 trailing zeros), so the sum or difference
    // fits 64 bits, or 65 with a zero last bit, and needs no rounding.
    if (shift < 64) [[likely]] {
      const std::uint64_t aligned = y_significand >> shift;
      if ((y_significand & ((std::uint64_t{1} << shift) - 1)) == 0) [[likely]] {
        if (a.negative_ == b.negative_) {
          const std::uint64_t sum = x_significand + aligned;
          if (sum >= x_significand) return Pack(negative, x_exponent, sum);
          if ((sum & 1) == 0) return Pack(negative, x_exponent + 1, (sum >> 1) | kTopBit);
        } else {
          // aligned <= x: equal exponents compare the significands, and
          // a shifted significand lies below 2^63.
          const std::uint64_t difference = x_significand - aligned;
          if (difference == 0) return UnpackedExt();  // exact cancellation gives +0
          const int zeros = std::countl_zero(difference);
          return Pack(negative, x_exponent - zeros, difference << zeros);
        }
      }
    }
    const U128 big = static_cast<U128>(x_significand) << 63;
    U128 small;
    if (shift < 64) [[likely]] {
      small = (static_cast<U128>(y_significand) << 63) >> shift;
    } else if (shift < 127) {
      small = (y_significand >> (shift - 63)) | ((y_significand << (127 - shift)) != 0);
    } else {
      small = 1;
    }
    // Step 3: add, or subtract as the addition of the two's complement, then
    // bring the leading bit to bit 127.
    const U128 subtract = 0 - static_cast<U128>(a.negative_ ^ b.negative_);
    const U128 sum = big + ((small ^ subtract) - subtract);
    if (sum == 0) [[unlikely]] return UnpackedExt();  // exact cancellation gives +0
    const int zeros = CountLeadingZeros(sum);
    return RoundAndPack(negative, x_exponent + 1 - zeros, sum << zeros);
  }

  // The bit pattern of the binary format with kDigits significand bits
  // (hidden bit included) and normal exponents kMin..kMax nearest to x.
  template <int kDigits, int kMin, int kMax>
  std::uint64_t RoundToBinary() const {
    constexpr int kWidth = kDigits + std::bit_width(static_cast<unsigned>(kMax - kMin + 1));
    const std::uint64_t sign = static_cast<std::uint64_t>(negative_) << (kWidth - 1);
    if (!IsFinite() || significand_ == 0) [[unlikely]] return sign | SpecialBinary<kDigits, kWidth>();
    // Step 1: the significand bits that the format keeps: kDigits of them for
    // a normal result, fewer for a subnormal one, none below half the
    // smallest subnormal.
    int drop = 64 - kDigits;
    if (exponent_ < kMin) {
      drop += kMin - exponent_;
      if (drop > 64) return sign;
    }
    const std::uint64_t kept = (significand_ >> 1) >> (drop - 1);
    // Step 2: the dropped bits as a rounding word (half is kTopBit); round.
    const std::uint64_t rest = significand_ << (64 - drop);
    const std::uint64_t rounded = kept + ((rest > kTopBit) | ((rest == kTopBit) & kept));
    // Step 3: assemble. A rounded significand of 2^kDigits carries into the
    // exponent field, and the carry out of the largest exponent makes the
    // infinity's pattern; a subnormal that rounds up to 2^(kDigits-1) becomes
    // the smallest normal the same way.
    if (exponent_ < kMin) return sign | rounded;
    if (exponent_ > kMax) return sign | (((std::uint64_t{1} << (kWidth - kDigits)) - 1) << (kDigits - 1));
    return sign | ((static_cast<std::uint64_t>(exponent_ - kMin) << (kDigits - 1)) + rounded);
  }
  template <int kDigits, int kWidth>
  std::uint64_t SpecialBinary() const {
    const std::uint64_t infinity = ((std::uint64_t{1} << (kWidth - kDigits)) - 1) << (kDigits - 1);
    if (IsZero()) return 0;
    return IsNan() ? infinity | std::uint64_t{1} << (kDigits - 2) : infinity;
  }

  static UnpackedExt AddSpecial(UnpackedExt a, UnpackedExt b);
  static UnpackedExt MultiplySpecial(UnpackedExt a, UnpackedExt b);
  static UnpackedExt DivideSpecial(UnpackedExt a, UnpackedExt b);
  static UnpackedExt OutOfRange(std::uint32_t negative, std::int32_t exponent);
  static UnpackedExt FromDoubleBits(std::uint64_t bits);
  static UnpackedExt FromFloatSpecial(std::uint32_t bits);

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = kZeroExponent;
  std::uint32_t negative_ = 0;
};

inline UnpackedExt::UnpackedExt(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased - 1 >= 0xFE) [[unlikely]] {  // 0 or 0xFF
    // Zeros are frequent (constants, empty sums) and stay inline, so that a
    // comparison with 0 folds to a test of the other operand.
    if ((bits << 1) == 0) {
      negative_ = bits >> 31;
      return;
    }
    *this = FromFloatSpecial(bits);
    return;
  }
  // The fraction moves to the top with the implicit bit set over the lowest
  // exponent bit; the other exponent bits and the sign fall out on the left.
  significand_ = (static_cast<std::uint64_t>(bits) << 40) | kTopBit;
  exponent_ = static_cast<std::int32_t>(biased) - 127;
  negative_ = bits >> 31;
}

inline UnpackedExt::UnpackedExt(double value) { *this = FromDoubleBits(std::bit_cast<std::uint64_t>(value)); }

template <std::integral I>
  requires(!std::same_as<I, bool>)
constexpr UnpackedExt::UnpackedExt(I value) {
  bool negative = false;
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if constexpr (std::is_signed_v<I>) {
    // Two's complement negation in 64 bits gives the magnitude even for the
    // most negative value.
    negative = value < 0;
    if (negative) magnitude = 0 - magnitude;
  }
  if (magnitude == 0) return;
  const int zeros = std::countl_zero(magnitude);
  significand_ = magnitude << zeros;
  exponent_ = 63 - zeros;
  negative_ = negative;
}

}  // namespace textio
