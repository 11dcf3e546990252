#include "textio/arith/unpacked_ext.hpp"

#include <cmath>

namespace textio {

UnpackedExt UnpackedExt::FromParts(bool negative, std::int64_t exponent2, std::uint64_t significand) {
  if (significand == 0) return negative ? -UnpackedExt() : UnpackedExt();
  const int zeros = std::countl_zero(significand);
  // The leading bit has the power exponent2 + 63 - zeros.
  const std::int64_t exponent = exponent2 + 63 - zeros;
  if (exponent < kMinExponent || exponent > kMaxExponent) {
    return OutOfRange(negative, exponent > 0 ? kMaxExponent + 1 : kMinExponent - 1);
  }
  return UnpackedExt(negative, static_cast<std::int32_t>(exponent), significand << zeros);
}

UnpackedExt UnpackedExt::Infinity(bool negative) { return UnpackedExt(negative, kSpecialExponent, 0); }

UnpackedExt UnpackedExt::QuietNan() { return UnpackedExt(0, kSpecialExponent, 1); }

UnpackedExt UnpackedExt::OutOfRange(std::uint32_t negative, std::int32_t exponent) {
  return exponent > kMaxExponent ? Infinity(negative) : UnpackedExt(negative, kZeroExponent, 0);
}

UnpackedExt UnpackedExt::FromFloatSpecial(std::uint32_t bits) {
  const bool negative = bits >> 31;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if ((bits >> 23 & 0xFF) == 0xFF) return fraction ? QuietNan() : Infinity(negative);
  // Zero or subnormal: fraction x 2^-149.
  return FromParts(negative, -149, fraction);
}

UnpackedExt UnpackedExt::FromDoubleBits(std::uint64_t bits) {
  const bool negative = bits >> 63;
  const auto biased = static_cast<std::int64_t>(bits >> 52 & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return fraction ? QuietNan() : Infinity(negative);
  if (biased == 0) return FromParts(negative, -1074, fraction);
  return FromParts(negative, biased - 1075, fraction | std::uint64_t{1} << 52);
}

UnpackedExt UnpackedExt::AddSpecial(UnpackedExt a, UnpackedExt b) {
  if (a.IsNan() || b.IsNan()) return QuietNan();
  if (a.IsInf()) return b.IsInf() && a.negative_ != b.negative_ ? QuietNan() : a;
  if (b.IsInf()) return b;
  if (a.IsZero()) {
    // -0 + -0 is -0; every other sum of zeros is +0.
    if (b.IsZero()) return UnpackedExt(a.negative_ & b.negative_, kZeroExponent, 0);
    return b;
  }
  return a;  // b is a zero
}

UnpackedExt UnpackedExt::MultiplySpecial(UnpackedExt a, UnpackedExt b) {
  if (a.IsNan() || b.IsNan()) return QuietNan();
  const std::uint32_t negative = a.negative_ ^ b.negative_;
  if (a.IsInf() || b.IsInf()) return a.IsZero() || b.IsZero() ? QuietNan() : Infinity(negative);
  return UnpackedExt(negative, kZeroExponent, 0);  // a zero factor
}

UnpackedExt UnpackedExt::DivideSpecial(UnpackedExt a, UnpackedExt b) {
  if (a.IsNan() || b.IsNan()) return QuietNan();
  const std::uint32_t negative = a.negative_ ^ b.negative_;
  if (a.IsInf()) return b.IsInf() ? QuietNan() : Infinity(negative);
  if (b.IsZero()) return a.IsZero() ? QuietNan() : Infinity(negative);
  return UnpackedExt(negative, kZeroExponent, 0);  // 0 / x or x / inf
}

UnpackedExt ExtSqrt(UnpackedExt x) {
  using U128 = UnpackedExt::U128;
  if (x.IsNan() || x.IsZero()) return x;
  if (x.negative_) return UnpackedExt::QuietNan();
  if (x.IsInf()) return x;
  // Step 1: x = radicand x 2^(2k) with radicand in [2^126, 2^128): the
  // significand moves to the top for an odd exponent, one bit lower for an
  // even one. The root's leading bit then has the power floor(exponent / 2).
  const bool odd = x.exponent_ & 1;
  const U128 radicand = static_cast<U128>(x.significand_) << (odd ? 64 : 63);
  std::int32_t exponent = x.exponent_ >> 1;
  // Step 2: root = floor(sqrt(radicand)), in [2^63, 2^64). A double estimate
  // is good to about 12 bits at this scale, one Newton step to about one;
  // the last steps make it exact whatever the estimate was.
  const double estimate = std::sqrt(static_cast<double>(radicand));
  std::uint64_t root = estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
  if (root < UnpackedExt::kTopBit) root = UnpackedExt::kTopBit;
  const U128 newton = (static_cast<U128>(root) + radicand / root) >> 1;
  root = newton >> 64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(newton);
  while (static_cast<U128>(root) * root > radicand) --root;
  while (root != ~std::uint64_t{0} && static_cast<U128>(root + 1) * (root + 1) <= radicand) ++root;
  // Step 3: the root is irrational or exact, so there is never a tie; it
  // rounds up when radicand - root^2 exceeds root, i.e. radicand is above
  // (root + 1/2)^2.
  const U128 remainder = radicand - static_cast<U128>(root) * root;
  const std::uint64_t rest = remainder == 0 ? 0 : remainder > root ? ~std::uint64_t{0} : 1;
  return UnpackedExt::RoundAndPack(0, exponent, static_cast<U128>(root) << 64 | rest);
}

UnpackedExt ExtRoundEven(UnpackedExt x) {
  if (!x.IsFinite() || x.IsZero() || x.exponent_ >= 63) return x;  // already integral
  if (x.exponent_ < -1) return UnpackedExt(x.negative_, UnpackedExt::kZeroExponent, 0);
  // 1 to 64 fraction bits: keep the integral part, round on the rest.
  const int drop = 63 - x.exponent_;
  const std::uint64_t kept = (x.significand_ >> 1) >> (drop - 1);
  const std::uint64_t rest = x.significand_ << (64 - drop);
  const std::uint64_t rounded =
      kept + ((rest > UnpackedExt::kTopBit) | ((rest == UnpackedExt::kTopBit) & kept));
  return UnpackedExt::FromParts(x.negative_, 0, rounded);
}

}  // namespace textio
