// Grid conversions on a million points each, against libproj's proj_trans_generic on the same in-memory
// arrays in the same run, and the convex hull of a million points.
#include "geo/Convert.h"
#include "geo/GridToGeographic.h"
#include "geo/Hull.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The length of each array and the item count of each pass; reset() and proj_trans_generic rely on
// the arrays having exactly this many elements.
const int kPoints = benchsupport::sized<int>(1'000'000, 10000);

// Input coordinates of one grid, and a work copy that each pass converts in place.
struct Arrays {
    // x0 and y0 stay as generated; x and y are overwritten by each conversion.
    std::vector<double> x0, y0, x, y;
    // The bounds are in metres, as floating point. The fixed seed gives the same points in each
    // run of the program, so results can be compared between runs.
    Arrays(double xmin, double xmax, double ymin, double ymax, unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> dx(xmin, xmax), dy(ymin, ymax);
        x0.resize(kPoints);
        y0.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            x0[i] = dx(rng);
            y0[i] = dy(rng);
        }
        // Copying also gives the work arrays their size, which the memcpy calls in reset() depend
        // on.
        x = x0;
        y = y0;
    }
    // Conversions work in place, so without this a second pass would take the previous output,
    // such as degrees, for grid coordinates.
    void reset() {
        std::memcpy(x.data(), x0.data(), kPoints * sizeof(double));
        std::memcpy(y.data(), y0.data(), kPoints * sizeof(double));
    }
};

// The static is built on the first call, so a grid that no selected benchmark uses costs no time
// or memory. The benchmark and its _Proj partner share it and convert identical points; each
// resets it before a pass.
Arrays& lambert1() {
    static Arrays a(400000, 900000, 50000, 350000, 1);
    return a;
}
Arrays& lambert2e() {
    static Arrays a(100000, 1200000, 1650000, 2700000, 2);
    return a;
}
Arrays& british() {
    static Arrays a(50000, 650000, 10000, 1200000, 3);
    return a;
}
Arrays& eov() {
    static Arrays a(430000, 940000, 40000, 360000, 4);
    return a;
}

// Goes back from the first cone to longitude and latitude, then forward onto the second. Both
// steps use the same ellipsoid and prime meridian, so no datum shift is needed between them.
const char* const kL1ToL2 =
    "+proj=pipeline +step +inv +proj=lcc +lat_1=49.5 +lat_0=49.5 +lon_0=0 +k_0=0.999877341 +x_0=600000 "
    "+y_0=200000 +ellps=clrk80ign +pm=paris +step +proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0 "
    "+k_0=0.99987742 +x_0=600000 +y_0=200000 +ellps=clrk80ign +pm=paris";
// An inverse projection yields radians in a pipeline; the last step turns them into degrees.
const char* const kL2EToNtf =
    "+proj=pipeline +step +inv +proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0 +k_0=0.99987742 +x_0=600000 "
    "+y_0=2200000 +ellps=clrk80ign +pm=paris +step +proj=unitconvert +xy_in=rad +xy_out=deg";
// The datum shift works on geocentric coordinates: longitude and latitude become X, Y, Z on the
// old ellipsoid, three translations are applied, and the inverse cart step returns to angles on
// WGS84.
const char* const kL2EToWgs84 =
    "+proj=pipeline +step +inv +proj=lcc +lat_1=46.8 +lat_0=46.8 +lon_0=0 +k_0=0.99987742 +x_0=600000 "
    "+y_0=2200000 +ellps=clrk80ign +pm=paris +step +proj=cart +ellps=clrk80ign +step +proj=helmert +x=-168 "
    "+y=-60 +z=320 +step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg";
// This shift also has rotations and a scale. The convention fixes the sign of the rotations, so it
// has to go with the values of rx, ry and rz.
const char* const kBritishToWgs84 =
    "+proj=pipeline +step +inv +proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 "
    "+ellps=airy +step +proj=cart +ellps=airy +step +proj=helmert +x=446.448 +y=-125.157 +z=542.06 "
    "+rx=0.1502 +ry=0.2470 +rz=0.8421 +s=-20.4894 +convention=position_vector +step +inv +proj=cart "
    "+ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg";
// Here the rotations follow the coordinate_frame convention, whose signs are opposite to
// position_vector; swapping the name alone would move the results.
const char* const kEovToWgs84 =
    "+proj=pipeline +step +inv +proj=somerc +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 "
    "+x_0=650000 +y_0=200000 +ellps=GRS67 +step +proj=cart +ellps=GRS67 +step +proj=helmert +x=52.684 "
    "+y=-71.194 +z=-13.975 +rx=0.312 +ry=0.1063 +rz=0.3729 +s=1.0191 +convention=coordinate_frame +step "
    "+inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg";

void runProj(benchmark::State& state, Arrays& a, const char* pipeline) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* p = proj_create(ctx, pipeline);
    // A null result means that the pipeline could not be created, for example because of a wrong
    // parameter. The context is released here because the normal clean-up below is not reached.
    if (!p) {
        state.SkipWithError("proj_create failed");
        proj_context_destroy(ctx);
        return;
    }
    for (auto _ : state) {
        // The clock stops while the input is restored, so only the conversion is measured.
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
        // One call converts the whole arrays in place. The stride is sizeof(double) because the
        // values are packed, and the null pointer with count 0 for the third coordinate makes the
        // height zero for all points.
        proj_trans_generic(p, PJ_FWD, a.x.data(), sizeof(double), kPoints, a.y.data(), sizeof(double),
                           kPoints, nullptr, 0, 0, nullptr, 0, 0);
        // Together these two make the compiler treat the results as used, so it cannot drop the
        // stores of a pass.
        benchmark::DoNotOptimize(a.x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // The transformation belongs to the context, so it is destroyed first.
    proj_destroy(p);
    proj_context_destroy(ctx);
}

// The counterpart of runProj: the same reset outside the clock and the same item count, but one
// call per point. Taking the callable as a template parameter lets the compiler inline it. It must
// replace x and y with its result.
template <typename F> void runOurs(benchmark::State& state, Arrays& a, F convert) {
    for (auto _ : state) {
        state.PauseTiming();
        a.reset();
        state.ResumeTiming();
        double* x = a.x.data();
        double* y = a.y.data();
        for (int i = 0; i < kPoints; ++i)
            convert(x[i], y[i]);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_LambertZone(benchmark::State& state) {
    CConvert convert;
    // The zones are chosen once before the loop, so the choice is not part of the measured time.
    convert.SelectZones(geo::LZ_L1, geo::LZ_L2);
    runOurs(state, lambert1(), [&convert](double& x, double& y) { convert.ConvertPoint(x, y); });
}
void BM_LambertZone_Proj(benchmark::State& state) {
    runProj(state, lambert1(), kL1ToL2);
}

void BM_LambertIIExtendedToNtf(benchmark::State& state) {
    // The results go through lon and lat before they replace the input. Longitude lands in x and
    // latitude in y, the same order as in the libproj pipeline.
    runOurs(state, lambert2e(), [](double& x, double& y) {
        double lon, lat;
        geo::LambertIIExtendedToGeographic(x, y, lon, lat);
        x = lon;
        y = lat;
    });
}
void BM_LambertIIExtendedToNtf_Proj(benchmark::State& state) {
    runProj(state, lambert2e(), kL2EToNtf);
}

void BM_LambertIIExtendedToWgs84(benchmark::State& state) {
    // Two calls do the work of one pipeline: the grid is first turned into longitude and latitude,
    // then the datum is shifted, with the final result written straight back to x and y.
    runOurs(state, lambert2e(), [](double& x, double& y) {
        double lon, lat;
        geo::LambertIIExtendedToGeographic(x, y, lon, lat);
        geo::NtfToWgs84(lon, lat, x, y);
    });
}
void BM_LambertIIExtendedToWgs84_Proj(benchmark::State& state) {
    runProj(state, lambert2e(), kL2EToWgs84);
}

void BM_BritishGridToWgs84(benchmark::State& state) {
    runOurs(state, british(), [](double& x, double& y) {
        double lon, lat;
        geo::BritishGridToWgs84(x, y, lon, lat);
        x = lon;
        y = lat;
    });
}
void BM_BritishGridToWgs84_Proj(benchmark::State& state) {
    runProj(state, british(), kBritishToWgs84);
}

void BM_EovToWgs84(benchmark::State& state) {
    runOurs(state, eov(), [](double& x, double& y) {
        double lon, lat;
        geo::EovToWgs84(x, y, lon, lat);
        x = lon;
        y = lat;
    });
}
void BM_EovToWgs84_Proj(benchmark::State& state) {
    runProj(state, eov(), kEovToWgs84);
}

// Receiver points of a large survey in stored units (centimetres): a rotated block with a ragged edge.
void BM_ConvexHull(benchmark::State& state) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(-2000000, 2000000);
    std::vector<geo::IntPoint> points(kPoints);
    for (geo::IntPoint& p : points)
        p = {60000000 + d(rng) + d(rng) / 3, 220000000 + d(rng) - d(rng) / 4};
    platform::NullProgress progress;
    for (auto _ : state) {
        // A new object for each pass, so nothing kept in the object can carry over to the next
        // one.
        CHull hull;
        const geo::HullResult r = hull.ComputeConvexHull(points, progress);
        // Marks the hull as used, so the computation cannot be optimised away.
        benchmark::DoNotOptimize(r.hull);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// No iteration count or real time is set, so the library picks the count and the names stay
// without a suffix. report() looks them up in this plain form.
BENCHMARK(BM_LambertZone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LambertZone_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LambertIIExtendedToNtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LambertIIExtendedToNtf_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LambertIIExtendedToWgs84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LambertIIExtendedToWgs84_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BritishGridToWgs84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BritishGridToWgs84_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EovToWgs84)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EovToWgs84_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHull)->Unit(benchmark::kMillisecond);

// Prints each conversion's points/s beside libproj's, and their ratio.
void report(const benchsupport::Results& results) {
    std::printf("\n%u cores; %d points per pass; each conversion at least libproj's speed\n",
                benchsupport::cores(), kPoints);
    // A conversion is paired with its baseline by name alone: the libproj benchmark must be called
    // the same with _Proj at the end.
    for (const char* name : {"BM_LambertZone", "BM_LambertIIExtendedToNtf", "BM_LambertIIExtendedToWgs84",
                             "BM_BritishGridToWgs84", "BM_EovToWgs84"}) {
        const std::string ours = name;
        const std::string proj = ours + "_Proj";
        // Skips a pair when either rate is absent, for instance after a filter.
        if (!results.hasRate(ours) || !results.hasRate(proj)) continue;
        const double ratio = results.rate(ours) / results.rate(proj);
        // name + 3 drops the leading "BM_". A ratio of 1.00 or more means at least libproj's
        // speed: 30 million against 20 million points/s gives 1.50.
        benchsupport::printFigure(
            name + 3, ratio, {">=", 1.00},
            benchsupport::format("%-28s %12.0f points/s, libproj %12.0f points/s, ratio %.2f", name + 3,
                                 results.rate(ours), results.rate(proj), ratio));
    }
    // The hull has no baseline, so only its rate is printed.
    if (results.hasRate("BM_ConvexHull"))
        std::printf("%-28s %12.0f points/s\n", "ConvexHull", results.rate("BM_ConvexHull"));
}

} // namespace

int main(int argc, char** argv) {
    benchsupport::initialize(argc, argv);
    // Comes after initialize, which has to take the arguments it knows first. Anything left over,
    // such as a mistyped option, ends the program before time is spent on measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::runBenchmarks(report);
    return 0;
}
