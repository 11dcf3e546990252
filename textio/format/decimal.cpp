#include "textio/format/decimal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "textio/run/runerror.hpp"

namespace textio {
namespace {

void RemoveTrailingZeros(const char* digits, int& count, int& exponent) {
  while (count > 1 && digits[count - 1] == '0') {
    --count;
    ++exponent;
  }
}

// Rounds digits[0..count) to n >= 0 digits, half up on the first dropped
// digit, then removes trailing zeros. Only the first dropped digit decides:
// a remainder of at least half a unit always starts with a digit of 5 or more.
void RoundHalfUp(char* digits, int& count, int& exponent, int n) {
  if (count > n) {
    const bool up = digits[n] >= '5';
    exponent += count - n;
    count = n;
    if (n == 0) {
      digits[0] = up ? '1' : '0';
      count = 1;
      if (!up) exponent = 0;
      return;
    }
    if (up) {
      int i = n - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {  // 99...9 + 1: a carry out of the first digit
        digits[0] = '1';
        count = 1;
        exponent += n;
      }
    }
  }
  RemoveTrailingZeros(digits, count, exponent);
}

// The expansion from the exact digits of an integer N (no leading zeros) and a
// power of ten: the value is N * 10^exponent. Only the first 17 digits of N
// need to be present; the rest cannot change a half-up rounding to 16.
Decimal FromExactDigits(bool negative, char* digits, int count, int exponent) {
  RoundHalfUp(digits, count, exponent, Decimal::kMaxDigits);
  Decimal out;
  out.negative = negative;
  out.count = count;
  out.exponent = exponent;
  std::memcpy(out.digits.data(), digits, static_cast<std::size_t>(count));
  return out;
}

// Writes the decimal digits of v to the end of buf[0..size), returns the
// position of the first one.
int WriteDigits(std::uint64_t v, char* buf, int size) {
  int pos = size;
  do {
    buf[--pos] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return pos;
}

// A natural number in 32-bit limbs, least significant first, large enough for
// m * 5^1074 with m < 2^53 (2547 bits) and for m * 2^971 (1024 bits).
class BigNatural {
 public:
  explicit BigNatural(std::uint64_t v) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
    size_ = limbs_[1] != 0 ? 2 : 1;
  }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void ShiftLeft(int bits) {
    const int words = bits / 32;
    const int rest = bits % 32;
    limbs_[size_] = 0;
    if (rest != 0) {
      for (int i = size_; i > 0; --i)
        limbs_[i] = (limbs_[i] << rest) | (limbs_[i - 1] >> (32 - rest));
      limbs_[0] <<= rest;
      ++size_;
    }
    std::memmove(&limbs_[words], &limbs_[0], sizeof(std::uint32_t) * static_cast<std::size_t>(size_));
    std::fill(&limbs_[0], &limbs_[words], 0u);
    size_ += words;
    Trim();
  }

  // Divides by a small divisor, returns the remainder. The divisor is a
  // constant so that the compiler turns each step into a multiplication.
  template <std::uint32_t divisor>
  std::uint32_t Divide() {
    std::uint64_t rest = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  bool IsZero() const { return size_ == 1 && limbs_[0] == 0; }

 private:
  void Trim() {
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
  }

  static constexpr int kLimbs = 84;
  std::uint32_t limbs_[kLimbs] = {};
  int size_ = 1;
};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 U128;

template <int kBase, int kCount>
constexpr std::array<U128, kCount> PowerTable() {
  std::array<U128, kCount> table{};
  U128 v = 1;
  for (int i = 0; i < kCount; ++i, v *= kBase) table[static_cast<std::size_t>(i)] = v;
  return table;
}

constexpr auto kPow5 = PowerTable<5, 56>();    // 5^55 < 2^128
constexpr auto kPow10 = PowerTable<10, 39>();  // 10^38 < 2^128

int BitWidth(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
}

int DigitCount(U128 v) {
  const int t = (BitWidth(v) * 1233) >> 12;  // floor(bits * log10(2))
  return t + (v >= kPow10[static_cast<std::size_t>(t)] ? 1 : 0);
}
#endif

}  // namespace

namespace detail {

bool ExpandBinaryFast(bool negative, std::uint64_t m, int q, Decimal& out) {
#ifdef __SIZEOF_INT128__
  if (m == 0) {
    out = Decimal{};
    return true;
  }
  // Step 1: an integer N and a power of ten whose product has the same first
  // 17 digits as the value. For q >= 0, N = m * 2^q exactly. For q < 0 the
  // value is m * 5^p / 10^p with p = -q; N = floor(m * 5^t / 2^(p-t)) with the
  // largest t <= p for which m * 5^t fits, which is the value times 10^t with
  // its fraction dropped. Dropping it cannot change the first 17 digits as
  // long as N has at least 17 of them; otherwise the fast path declines.
  const int mbits = std::bit_width(m);
  U128 n;
  int exponent = 0;
  if (q >= 0) {
    if (mbits + q > 128) return false;
    n = U128{m} << q;
  } else {
    const int p = -q;
    int t = std::min(p, static_cast<int>(kPow5.size()) - 1);
    while (t > 0 && mbits + BitWidth(kPow5[static_cast<std::size_t>(t)]) > 128) --t;
    if (p - t >= 128) return false;
    n = (U128{m} * kPow5[static_cast<std::size_t>(t)]) >> (p - t);
    if (t < p && n < kPow10[16]) return false;
    exponent = -t;
  }
  // Step 2: keep the first 17 digits of N; the 17th decides the rounding.
  if (n >= kPow10[17]) {
    const int drop = DigitCount(n) - 17;
    n /= kPow10[static_cast<std::size_t>(drop)];
    exponent += drop;
  }
  // Step 3: round to 16 digits, half up.
  char buf[20];
  const int first = WriteDigits(static_cast<std::uint64_t>(n), buf, 20);
  out = FromExactDigits(negative, buf + first, 20 - first, exponent);
  return true;
#else
  (void)negative, (void)m, (void)q, (void)out;
  return false;
#endif
}

Decimal ExpandBinaryExact(bool negative, std::uint64_t m, int q) {
  if (m == 0) return Decimal{};
  BigNatural n(m);
  int exponent = 0;
  if (q >= 0) {
    n.ShiftLeft(q);
  } else {
    constexpr std::uint32_t kPow5_13 = 1220703125;  // the largest power of 5 in 32 bits
    int p = -q;
    for (; p >= 13; p -= 13) n.Multiply(kPow5_13);
    for (; p > 0; --p) n.Multiply(5);
    exponent = q;
  }
  // All digits of N, in chunks of nine from the least significant end.
  char buf[800];
  int first = static_cast<int>(sizeof buf);
  do {
    std::uint32_t chunk = n.Divide<1000000000>();
    const int end = first;
    first = WriteDigits(chunk, buf, end);
    if (!n.IsZero()) {
      while (first > end - 9) buf[--first] = '0';
    }
  } while (!n.IsZero());
  return FromExactDigits(negative, buf + first, static_cast<int>(sizeof buf) - first, exponent);
}

}  // namespace detail

namespace {

// m * 2^q with the trailing zero bits of m moved into q, which keeps the
// integers of the fast path small.
Decimal ExpandBinary(bool negative, std::uint64_t m, int q) {
  if (m == 0) return Decimal{};
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;
  Decimal out;
  if (detail::ExpandBinaryFast(negative, m, q, out)) return out;
  return detail::ExpandBinaryExact(negative, m, q);
}

}  // namespace

Decimal ExpandSingle(SINGLE value) {
  if (!std::isfinite(value)) RunError(err::kOverflow);
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFF;
  const bool negative = (bits >> 31) != 0;
  if (biased == 0) return ExpandBinary(negative, fraction, -149);
  return ExpandBinary(negative, fraction | (1u << 23), biased - 150);
}

Decimal ExpandDouble(double value) {
  if (!std::isfinite(value)) RunError(err::kOverflow);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const bool negative = (bits >> 63) != 0;
  if (biased == 0) return ExpandBinary(negative, fraction, -1074);
  return ExpandBinary(negative, fraction | (std::uint64_t{1} << 52), biased - 1075);
}

Decimal ExpandInteger(INTEGER value) {
  const int v = value;
  char buf[8];
  const int first = WriteDigits(static_cast<std::uint64_t>(v < 0 ? -v : v), buf, 8);
  Decimal out;
  out.negative = v < 0;
  out.count = 8 - first;
  std::memcpy(out.digits.data(), buf + first, static_cast<std::size_t>(out.count));
  RemoveTrailingZeros(out.digits.data(), out.count, out.exponent);
  return out;
}

Decimal RoundDigits(const Decimal& value, int n) {
  Decimal out = value;
  RoundHalfUp(out.digits.data(), out.count, out.exponent, n);
  return out;
}

void AppendExponent(std::string& out, char letter, int exponent) {
  out += letter;
  out += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  char buf[12];
  const int first = WriteDigits(static_cast<std::uint64_t>(magnitude), buf, 12);
  out.append(buf + first, buf + 12);
}

}  // namespace textio
