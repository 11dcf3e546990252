/*
 * Carries SoftExt values through UnpackedExt and back: operands are unpacked, computed there, and
 * the result returns through Pack, which picks the short or long form. Square root and rounding to
 * integral always take this route; the operators come here when their double shortcut does not
 * apply.
 */
#include "textio/arith/soft_ext.hpp"

namespace textio {

SoftExt SoftExt::FromParts(bool negative, std::int64_t exponent2, std::uint64_t significand) {
  return Pack(UnpackedExt::FromParts(negative, exponent2, significand));
}

SoftExt SoftExt::Pack(UnpackedExt x) {
  const std::uint64_t sign = std::uint64_t{x.negative_} << 63;
  if (!(x.significand_ & UnpackedExt::kTopBit)) {  // zero, infinity, NaN
    if (x.IsNan()) return QuietNan();
    return std::bit_cast<double>(sign | (x.IsInf() ? kInfinityBits : 0));
  }
  // A normal double: 53 significant bits at most, the exponent within range.
  if ((x.significand_ & 0x7FF) == 0 && x.exponent_ >= -1022 && x.exponent_ <= 1023) {
    // For 1.5 the significand is 0xC000000000000000 and the exponent 0: the field becomes 1023,
    // and the mask drops the top bit, which a double leaves implicit.
    return std::bit_cast<double>(sign | static_cast<std::uint64_t>(x.exponent_ + 1023) << 52 |
                                 (x.significand_ >> 11 & kFraction));
  }
  // A value such as 2^-1030 lands here too, although a subnormal double could hold it.
  return Long(x.negative_, x.exponent_, x.significand_);
}

SoftExt SoftExt::AddUnpacked(SoftExt a, SoftExt b) { return Pack(a.Unpack() + b.Unpack()); }

SoftExt SoftExt::MultiplyUnpacked(SoftExt a, SoftExt b) { return Pack(a.Unpack() * b.Unpack()); }

SoftExt SoftExt::DivideUnpacked(SoftExt a, SoftExt b) { return Pack(a.Unpack() / b.Unpack()); }

SoftExt::Order SoftExt::OrderUnpacked(SoftExt a, SoftExt b) {
  const UnpackedExt x = a.Unpack(), y = b.Unpack();
  if (x < y) return Order::kLess;
  if (x == y) return Order::kEqual;
  return y < x ? Order::kGreater : Order::kUnordered;
}

SoftExt ExtSqrt(SoftExt x) { return SoftExt::Pack(ExtSqrt(x.Unpack())); }

SoftExt ExtRoundEven(SoftExt x) { return SoftExt::Pack(ExtRoundEven(x.Unpack())); }

}  // namespace textio
