// The hull-area core against the exact model, bit for bit, on random site
// sets built to show every rounding place (tests/random_sites.hpp). A fault
// in where a value is stored changes some of these results.
//
// SITEHULL_EXACT_SETS=N runs N site sets instead of the default (a longer
// run by hand); SITEHULL_EXACT_SEED picks another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/area.hpp"
#include "core/hull.hpp"
#include "core/year.hpp"
#include "hulrep/params.hpp"
#include "patchsum/params.hpp"
#include "tests/exact_reference.hpp"
#include "tests/random_sites.hpp"
#include "textio/run/runerror.hpp"

namespace {

using core::Point;
using testing_support::RandomSites;
using testing_support::Site;

// A SINGLE result or the run-time error raised instead.
struct Outcome {
  float value = 0;
  int error = 0;
  friend bool operator==(const Outcome& a, const Outcome& b) {
    return a.error == b.error && std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value);
  }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  if (o.error != 0) return os << "error " << o.error;
  return os << std::hexfloat << o.value << std::defaultfloat << " (" << o.value << ")";
}

// The result of `f`, or the number of the error it raised as `Error`.
template <class Error, class F>
Outcome OutcomeOf(F&& f) {
  try {
    return {static_cast<float>(f()), 0};
  } catch (const Error& e) {
    return {0, e.number};
  }
}

template <class F>
Outcome OfCore(F&& f) {
  return OutcomeOf<textio::RunErrorRaised>(f);
}

template <class F>
Outcome OfReference(F&& f) {
  return OutcomeOf<exact::RefError>(f);
}

// Whether both sides agree; reports the difference, with what `what` says
// was compared, otherwise.
template <class What>
bool Agree(const Outcome& core, const Outcome& ref, What&& what) {
  if (core == ref) return true;
  ADD_FAILURE() << what() << ": core " << core << ", exact " << ref;
  return false;
}

std::string Describe(const std::vector<Site>& sites) {
  std::ostringstream os;
  for (const Site& s : sites) os << "(" << s.x.text << ", " << s.y.text << ") ";
  return os.str();
}

// The same sites in the production's general form (the n sites and the
// one slot the hull's sentinel needs) and in the model's Work.
struct Works {
  std::vector<Point> core;
  exact::Points reference;
};

Works WorksOf(const std::vector<Site>& sites) {
  Works w;
  // Room for two sites at least: the two-site cases write them in place.
  const std::size_t slots = std::max<std::size_t>(sites.size() + 1, 2);
  w.core.resize(slots);
  w.reference.resize(slots + 1);
  for (std::size_t i = 0; i < sites.size(); ++i) {
    w.core[i] = Point{sites[i].x.value, sites[i].y.value};
    w.reference[i + 1] = exact::Pt{sites[i].x.value, sites[i].y.value};
  }
  return w;
}

// The three year rules the programs pass, each in both forms.
struct Rule {
  const char* name;
  core::YearParams core;
  exact::YearRule reference;
};

std::vector<Rule> Rules() {
  return {
      {"PATCHSUM", patchsum::MakeYearParams(), exact::PatchsumRule()},
      {"HULREP feet", hulrep::MakeYearParams(hulrep::Unit::kFeet), exact::HulrepRule(true)},
      {"HULREP metres", hulrep::MakeYearParams(hulrep::Unit::kMetres), exact::HulrepRule(false)},
  };
}

// Counts what a run met, so a run that never reaches a case shows.
struct Tally {
  long sets = 0, angles = 0, errors = 0, two_site_minimums = 0, hull_minimums = 0;
};

// Compares one site set at every level; returns false at the first mismatch.
bool CompareSet(const std::vector<Site>& sites, const Rule& year_rule, const Rule& total_rule,
                RandomSites& random, Tally& tally) {
  const int n = static_cast<int>(sites.size());
  const auto of = [&](const std::string& what) { return [&sites, what] { return what + " of " + Describe(sites); }; };

  // Pseudo-angles from each site to a few others, the repeated ones included.
  for (int i = 0; i < n && i < 6; ++i) {
    const Site& a = sites[static_cast<std::size_t>(i)];
    const Site& b = sites[static_cast<std::size_t>(random.Uniform(0, n - 1))];
    const Point p1{a.x.value, a.y.value}, p2{b.x.value, b.y.value};
    const Outcome core = OfCore([&] { return core::PseudoAngle(p1, p2); });
    const Outcome ref = OfReference([&] { return exact::PseudoAngle({p1.x, p1.y}, {p2.x, p2.y}); });
    ++tally.angles;
    if (!Agree(core, ref, [&] {
          return "PseudoAngle from (" + a.x.text + ", " + a.y.text + ") to (" + b.x.text + ", " + b.y.text + ")";
        })) {
      return false;
    }
  }

  // The wrap: the same vertices in the same order, the same rest, the sentinel.
  Works w = WorksOf(sites);
  Point scratch;
  int m_ref = 0;
  std::size_t m_core = 0;
  const Outcome wrap_core = OfCore([&] { return m_core = core::WrapHull(w.core, sites.size(), scratch); });
  const Outcome wrap_ref = OfReference([&] { return m_ref = exact::WrapHull(w.reference, n); });
  if (!Agree(wrap_core, wrap_ref, of("WrapHull"))) return false;
  if (wrap_core.error == 0) {
    for (int i = 1; i <= n + 1; ++i) {
      const Point c = w.core[static_cast<std::size_t>(i) - 1];
      const exact::Pt r = w.reference[static_cast<std::size_t>(i)];
      if (c.x != r.x || c.y != r.y) {
        ADD_FAILURE() << of("WrapHull")() << " (M = " << m_ref << "): Work(" << i << ") core ("
                      << c.x << ", " << c.y << "), exact (" << r.x << ", " << r.y << ")";
        return false;
      }
    }
    // The shoelace over the hull the wrap left.
    w.core[m_core] = w.core[0];
    w.reference[static_cast<std::size_t>(m_ref) + 1] = w.reference[1];
    const Outcome area_core = OfCore([&] { return core::PolygonArea(w.core, m_core); });
    const Outcome area_ref = OfReference([&] { return exact::PolygonArea(m_ref, w.reference); });
    if (!Agree(area_core, area_ref, of("PolygonArea of the hull"))) return false;
  }

  // The year rule chosen by the number of sites, and the total without minimum.
  {
    Works y = WorksOf(sites);
    const Outcome core = OfCore([&] { return core::EvaluateYear(y.core, sites.size(), scratch, year_rule.core); });
    const Outcome ref = OfReference([&] { return exact::EvaluateYear(n, y.reference, year_rule.reference); });
    if (!Agree(core, ref, of(std::string("EvaluateYear (") + year_rule.name + ")"))) return false;
    if (core.error != 0) ++tally.errors;
    if (n == 2 && core.error == 0 && core.value == year_rule.reference.minimum_for_two) ++tally.two_site_minimums;
    if (n >= 3 && core.error == 0 && core.value == year_rule.reference.minimum_for_three) ++tally.hull_minimums;
  }
  // The total differs from the rule for three or more only by the missing
  // minimum: every small set, and a share of the others, to save time.
  if (n < 3 || tally.sets % 4 == 0) {
    Works t = WorksOf(sites);
    const Outcome core = OfCore([&] { return core::TotalArea(t.core, sites.size(), scratch, total_rule.core); });
    const Outcome ref = OfReference([&] { return exact::TotalArea(n, t.reference, total_rule.reference); });
    if (!Agree(core, ref, of(std::string("TotalArea (") + total_rule.name + ")"))) return false;
  }
  ++tally.sets;
  return true;
}

TEST(CoreAgainstExactModel, RandomSiteSets) {
  const long count = testing_support::CaseCount("SITEHULL_EXACT_SETS", 100000);
  const char* seed_text = std::getenv("SITEHULL_EXACT_SEED");
  RandomSites random(seed_text ? std::strtoull(seed_text, nullptr, 10) : 20261224);
  const std::vector<Rule> rules = Rules();
  Tally tally;
  for (long i = 0; i < count; ++i) {
    const std::vector<Site> sites = random.Sites(random.Count());
    if (!CompareSet(sites, rules[static_cast<std::size_t>(i % 3)], rules[static_cast<std::size_t>((i + 1) % 3)],
                    random, tally)) {
      break;
    }
  }
  EXPECT_EQ(tally.sets, count);
  // The run reached the cases it is built for.
  EXPECT_GT(tally.errors, 0);
  EXPECT_GT(tally.two_site_minimums, 0);
  EXPECT_GT(tally.hull_minimums, 0);
  std::printf("%ld site sets, %ld pseudo-angles, %ld errors, %ld two-site and %ld hull minimums\n",
              tally.sets, tally.angles, tally.errors, tally.two_site_minimums, tally.hull_minimums);
}

// A point layer brings any number of sites: the general forms against the
// model on sets beyond the programs' 99 (SITEHULL_EXACT_LARGE_SETS=N for
// more by hand).
TEST(CoreAgainstExactModel, LargeSiteSets) {
  const long count = testing_support::CaseCount("SITEHULL_EXACT_LARGE_SETS", 40);
  RandomSites random(20261225);
  const std::vector<Rule> rules = Rules();
  Tally tally;
  for (long i = 0; i < count; ++i) {
    const std::vector<Site> sites = random.Sites(random.Uniform(100, 400));
    if (!CompareSet(sites, rules[static_cast<std::size_t>(i % 3)], rules[static_cast<std::size_t>((i + 1) % 3)],
                    random, tally)) {
      break;
    }
  }
  EXPECT_EQ(tally.sets, count);
}

// Whether q lies exactly halfway between two neighbouring SINGLEs: an odd
// numerator of 25 bits over a power of two.
bool IsSingleTie(const mpq_class& q) {
  if (mpz_popcount(q.get_den_mpz_t()) != 1) return false;
  mpz_class odd = abs(q.get_num());
  mpz_tdiv_q_2exp(odd.get_mpz_t(), odd.get_mpz_t(), mpz_scan1(odd.get_mpz_t(), 0));
  return mpz_sizeinbase(odd.get_mpz_t(), 2) == 25;
}

// Two sites (0, 0) and (d, 0) whose distance x factor / divisor is exactly
// a SINGLE tie, which the quotient keeps at 64 bits and the store rounds to
// even. Any other order of the product and the quotient rounds first and
// leaves the tie, so about half of these show it. Distances of the form
// n x 2^s with n odd below 2^14 are searched; HULREP's feet divisor has
// none (its ties need a distance of more than 24 bits).
TEST(CoreAgainstExactModel, TwoSiteAreasOnSingleTies) {
  for (const Rule& rule : Rules()) {
    SCOPED_TRACE(rule.name);
    int ties = 0;
    for (int n = 1; n < (1 << 14); n += 2) {
      const mpq_class q = mpq_class(n) * exact::Constant(rule.reference.factor_for_two).q / rule.reference.divisor.q;
      if (!IsSingleTie(q)) continue;
      for (const int scale : {0, 4, 8, 12}) {
        const auto d = static_cast<float>(std::ldexp(n, scale));
        Works w = WorksOf({});
        w.core[1] = Point{d, 0};
        w.reference[2] = exact::Pt{d, 0};
        Point scratch;
        const Outcome core = OfCore([&] { return core::EvaluateYear(w.core, 2, scratch, rule.core); });
        const Outcome ref = OfReference([&] { return exact::EvaluateYear(2, w.reference, rule.reference); });
        EXPECT_EQ(core, ref) << "sites (0, 0) and (" << d << ", 0)";
        ++ties;
      }
    }
    if (std::string(rule.name) != "HULREP feet") {
      EXPECT_GT(ties, 0);
    }
  }
}

}  // namespace
