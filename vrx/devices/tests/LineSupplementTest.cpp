// Joining line lists into polylines in the XY projection: chaining in either
// direction, the bend limit, units-in-the-last-place matching, z kept from
// the joining segment, and seeded lists checked against their segments.

#include <cmath>
#include <random>
#include <vector>

#include "DevicesTestSupport.h"
#include "vrx/devices/geometry/LineSupplement.h"

namespace devtest {
namespace {

using Pts = std::vector<std::vector<float>>;  // x, y, z per point
using VRX::Objects::ListOfPolylines;

float Ulps(float f, int n) {
    for (int i = 0; i < n; ++i) f = std::nextafter(f, 10.0f);
    return f;
}

std::vector<Pts> Join(std::vector<float> points, float angle, int count = -1) {
    ListOfPolylines<float> out;
    LineSupplement::JoinLineListInXYProj(points.data(),
                                         count < 0 ? static_cast<int>(points.size() / 3) : count, out, angle);
    std::vector<Pts> result;
    for (int i = 0; i < out.Count(); ++i) {
        EXPECT_FALSE(out[i]->mClosed);
        Pts line;
        for (int k = 0; k < out[i]->mPoints.Count(); ++k) {
            const auto& p = out[i]->mPoints[k];
            line.push_back({p.x, p.y, p.z});
        }
        result.push_back(line);
    }
    return result;
}

TEST(LineSupplement, ChainsSegments) {
    struct Case {
        std::vector<float> points;
        float angle;
        std::vector<Pts> lines;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0}, 10, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
        {{0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0}, 10, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},  // reversed
        {{1, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0}, 10, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},  // first reversed
        {{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}, 10, {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
        {{0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}, 100, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}},
        // The join point takes the second segment's z.
        {{0, 0, 0, 1, 0, 0, 1, 0, 5, 2, 0, 5}, 10, {{{0, 0, 0}, {1, 0, 5}, {2, 0, 5}}}},
        {{0, 0, 0, 1, 0, 0}, 10, {{{0, 0, 0}, {1, 0, 0}}}},
        {{}, 10, {}},
        // A segment attaching at a chain's first point starts a new chain.
        {{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, -1, 0, 0, 0, 0, 0},
         10,
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{-1, 0, 0}, {0, 0, 0}}}},
        // Three in a row, the middle one reversed.
        {{0, 0, 0, 1, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0},
         10,
         {{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Join(c.points, c.angle), c.lines) << c.points.size();
}

TEST(LineSupplement, EndsMatchWithinEightUlps) {
    for (auto [ulps, joined] : {std::pair{5, true}, {8, true}, {9, false}}) {
        const float x = Ulps(1.0f, ulps);
        const auto lines = Join({0, 0, 0, 1, 0, 0, x, 0, 0, 2, 0, 0}, 10);
        EXPECT_EQ(lines.size(), joined ? 1u : 2u) << ulps;
    }
    // Zeros of both signs are neighbours; tiny values across zero too.
    EXPECT_TRUE(LineSupplement::EqualInXY({0.0f, -0.0f, 0}, {-0.0f, 0.0f, 1}));
    EXPECT_TRUE(
        LineSupplement::EqualInXY({std::nextafter(0.0f, 1.0f), 0, 0}, {std::nextafter(0.0f, -1.0f), 0, 0}));
    EXPECT_FALSE(LineSupplement::EqualInXY({1, 0, 0}, {-1, 0, 0}));
    EXPECT_FLOAT_EQ(LineSupplement::GetAngleCosine({2, 0}, {0, 3}), 0.0f);
    EXPECT_FLOAT_EQ(LineSupplement::GetAngleCosine({2, 0}, {-5, 0}), -1.0f);
    EXPECT_FLOAT_EQ(LineSupplement::GetAngleCosine({0, 0}, {1, 0}), 0.0f);
}

TEST(LineSupplement, OddAndZeroCounts) {
    EXPECT_TRUE(Join({0, 0, 0}, 10, 1).empty());
    EXPECT_TRUE(Join({0, 0, 0, 1, 0, 0}, 10, 0).empty());
    // The unpaired last point is ignored, never read as a segment.
    EXPECT_EQ(Join({0, 0, 0, 1, 0, 0, 1, 0, 0}, 10, 3), (std::vector<Pts>{{{0, 0, 0}, {1, 0, 0}}}));
}

// Random walks cut into segments: the polylines cover every input segment
// once, in order, and each runs continuously.
TEST(LineSupplement, SeededListsCoverEverySegmentInOrder) {
    std::mt19937 rng(119);
    for (int round = 0; round < 50; ++round) {
        const int segments = 1 + static_cast<int>(rng() % 30);
        std::vector<float> pts;
        float x = 0, y = 0;
        for (int s = 0; s < segments; ++s) {
            const bool jump = rng() % 4 == 0;
            if (jump) x += 100;
            const float nx = x + static_cast<float>(rng() % 3), ny = y + static_cast<float>(rng() % 3) - 1;
            if (rng() % 2)
                pts.insert(pts.end(), {x, y, 0, nx, ny, 0});
            else
                pts.insert(pts.end(), {nx, ny, 0, x, y, 0});
            x = nx;
            y = ny;
        }
        const auto lines = Join(pts, static_cast<float>(rng() % 180));
        size_t covered = 0;
        for (const Pts& line : lines) {
            ASSERT_GE(line.size(), 2u);
            for (size_t k = 0; k + 1 < line.size(); ++k) {
                ASSERT_LT(covered, static_cast<size_t>(segments));
                const float* s = &pts[covered * 6];
                const bool forward = line[k][0] == s[0] && line[k][1] == s[1] && line[k + 1][0] == s[3] &&
                                     line[k + 1][1] == s[4];
                const bool backward = line[k][0] == s[3] && line[k][1] == s[4] && line[k + 1][0] == s[0] &&
                                      line[k + 1][1] == s[1];
                EXPECT_TRUE(forward || backward) << "round " << round << " segment " << covered;
                ++covered;
            }
        }
        EXPECT_EQ(covered, static_cast<size_t>(segments)) << "round " << round;
    }
}

}  // namespace
}  // namespace devtest
