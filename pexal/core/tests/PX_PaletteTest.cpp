#include "pexal/PX_Palette.h"

#include <gtest/gtest.h>

namespace {

PX_Color_Cube cube666(int base = 10)
{
    return PX_Color_Cube(PX_Int_RGB{6, 6, 6}, 1.0f, base);
}

TEST(PexalColorCube, ColoursAndMatches)
{
    PX_Color_Cube const cube = cube666();
    EXPECT_EQ(cube.size, 216);
    EXPECT_EQ(cube.red_stride, 36);
    EXPECT_EQ(cube.green_stride, 6);
    EXPECT_EQ(cube.color(10), PX_RGB32(0xFF000000u));
    EXPECT_EQ(cube.color(225), PX_RGB32(0xFFFFFFFFu));
    EXPECT_EQ(cube.color(10 + 36 * 2 + 6 * 3 + 4), PX_RGB32(102, 153, 204));
    EXPECT_EQ(cube.closest_match(PX_RGB32(255, 0, 0)), 190);
    EXPECT_EQ(cube.closest_match(PX_RGB32(100, 155, 200)), 10 + 36 * 2 + 6 * 3 + 4);
    // Out of the cube and invalid cubes read nothing.
    EXPECT_EQ(cube.color(9), PX_RGB32());
    EXPECT_EQ(cube.color(226), PX_RGB32());

    PX_Color_Cube const gamma_cube(PX_Int_RGB{3, 3, 3}, 2.0f, 0);
    // level 1 of 3 with gamma 2: sqrt(0.5) * 255 = 180.3
    EXPECT_EQ(gamma_cube.color(9 + 3 + 1), PX_RGB32(180, 180, 180));
}

TEST(PexalColorCube, RangeChecks)
{
    struct Case {
        PX_Int_RGB levels;
        int base;
        bool valid;
    };
    Case const cases[] = {
        {{6, 6, 6}, 40, true},   {{6, 6, 6}, 41, false}, {{0, 6, 6}, 0, false},    {{-2, 6, 6}, 0, false},
        {{6, 6, 6}, -1, false},  {{1, 1, 1}, 255, true}, {{300, 1, 1}, 0, false}, {{16, 16, 1}, 0, true},
        {{16, 16, 2}, 0, false},
    };
    for (Case const& c : cases) {
        PX_Color_Cube const cube(c.levels, 1.0f, c.base);
        EXPECT_EQ(cube.is_valid(), c.valid) << c.levels.red << " base " << c.base;
        PX_Palette p;
        EXPECT_EQ(p.install(cube), c.valid);
        if (!c.valid) {
            EXPECT_EQ(cube.color(c.base), PX_RGB32());
            EXPECT_EQ(cube.closest_match(PX_RGB32(1, 2, 3)), -1);
        }
    }
    PX_Gray_Ramp const bad_ramp(0, 1.0f, 0);
    EXPECT_FALSE(bad_ramp.is_valid());
    PX_Gray_Ramp const long_ramp(16, 1.0f, 241);
    EXPECT_FALSE(long_ramp.is_valid());
    PX_Palette p;
    EXPECT_FALSE(p.install(long_ramp));
    // A negative gamma stays within 0 to 255.
    PX_Color_Cube const odd(PX_Int_RGB{3, 3, 3}, -1.0f, 0);
    EXPECT_LE(odd.color(13).red(), 255u);
}

TEST(PexalColorCube, DitheredMatch)
{
    PX_Color_Cube const cube = cube666(0);
    int indices[4];
    PX_Face_Pattern levels[4];
    // On a level (fractions below 4 in steps of 1/256): one index.
    EXPECT_EQ(cube.dithered_match(PX_RGB32(0, 0, 0), indices, levels), 1);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(cube.dithered_match(PX_RGB32(103, 0, 0), indices, levels), 1);  // t = 515: level 2, fraction 3
    EXPECT_EQ(indices[0], 72);

    // red 60: t = 300 -> level 1, fraction 44; green 0; blue 0.
    EXPECT_EQ(cube.dithered_match(PX_RGB32(60, 0, 0), indices, levels), 2);
    EXPECT_EQ(indices[0], 36);
    EXPECT_EQ(levels[0], 44);
    EXPECT_EQ(indices[1], 72);

    // red 60 (fraction 44), green 30 (t 150, fraction 150), blue 10 (t 50, fraction 50):
    // order green, blue, red.
    int const n = cube.dithered_match(PX_RGB32(60, 30, 10), indices, levels);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(indices[0], 36);
    EXPECT_EQ(levels[0], 148);
    EXPECT_EQ(indices[1], 36 + 6);
    EXPECT_EQ(levels[1], 48);
    EXPECT_EQ(indices[2], 36 + 6 + 1);
    EXPECT_EQ(levels[2], 44);
    EXPECT_EQ(indices[3], 36 + 6 + 1 + 36);

    // Equal fractions merge their steps: red and green both at fraction 44.
    EXPECT_EQ(cube.dithered_match(PX_RGB32(60, 60, 0), indices, levels), 2);
    EXPECT_EQ(indices[1], 36 + 6 + 36 + 6);
}

TEST(PexalPalette, InstallAndRemoveCubes)
{
    PX_Palette p;
    EXPECT_EQ(p.color(0), PX_RGB32(0xCDCDCDCDu));
    ASSERT_TRUE(p.install(cube666()));
    ASSERT_TRUE(p.install(cube666()));
    EXPECT_EQ(p.use_count(10), 2);
    EXPECT_EQ(p.use_count(225), 2);
    EXPECT_EQ(p.use_count(9), 0);
    EXPECT_NE(p.cube(), nullptr);

    PX_Palette holder;
    ASSERT_TRUE(holder.install(cube666()));
    ASSERT_TRUE(p.remove(holder));
    EXPECT_EQ(p.use_count(10), 1);
    EXPECT_EQ(p.cube(), nullptr);  // the holder had a cube: it is dropped

    // A used entry with another colour blocks the cube, and nothing changes.
    PX_Palette q;
    ASSERT_TRUE(q.set_entry(12, PX_RGB32(1, 2, 3), 1));
    uint32_t const id = q.data()->serial_id();
    EXPECT_FALSE(q.install(cube666()));
    EXPECT_EQ(q.use_count(10), 0);
    EXPECT_EQ(q.data()->serial_id(), id);

    // Removing what is not there fails.
    PX_Palette r;
    EXPECT_FALSE(r.remove(holder));
    EXPECT_TRUE(r.remove(PX_Palette()));
}

TEST(PexalPalette, InstallPaletteConflictsAndSharing)
{
    PX_Palette a;
    a.set_entry(3, PX_RGB32(9, 9, 9), 1);
    PX_Palette b;
    b.set_entry(3, PX_RGB32(9, 9, 9), 5);
    b.set_entry(4, PX_RGB32(1, 1, 1), 1);
    PX_Palette const shared_with_a = a;
    ASSERT_TRUE(a.install(b));
    EXPECT_EQ(a.use_count(3), 2);
    EXPECT_EQ(a.use_count(4), 1);
    EXPECT_EQ(shared_with_a.use_count(4), 0);  // copy on write kept the other handle

    PX_Palette c;
    c.set_entry(4, PX_RGB32(2, 2, 2), 1);
    EXPECT_FALSE(a.install(c));
    EXPECT_FALSE(a.is_equal_to(c));
    EXPECT_TRUE(a.is_equal_to(b));
    EXPECT_TRUE(a.is_equal_to(a));
    ASSERT_TRUE(a.install(a));  // every used entry gains one use
    EXPECT_EQ(a.use_count(3), 3);
}

TEST(PexalPalette, ClosestMatchPaths)
{
    PX_Palette p;
    EXPECT_EQ(p.closest_match(PX_RGB32(1, 2, 3), false), -1);  // nothing in use

    ASSERT_TRUE(p.install(PX_Color_Cube(PX_Int_RGB{6, 6, 6}, 1.0f, 0)));
    ASSERT_TRUE(p.install(PX_Gray_Ramp(16, 1.0f, 216)));
    int const grey = p.closest_match(PX_RGB32(128, 128, 128), false);
    EXPECT_EQ(grey, 216 + 8);
    int const bluish = p.closest_match(PX_RGB32(128, 128, 140), false);
    EXPECT_EQ(bluish, p.cube()->closest_match(PX_RGB32(128, 128, 140)));

    // Exact: the cached cube answer is replaced by a searched one.
    EXPECT_FALSE(p.data()->match_cache.at(PX_RGB32(128, 128, 140)).searched);
    int const exact = p.closest_match(PX_RGB32(128, 128, 140), true);
    EXPECT_TRUE(p.data()->match_cache.at(PX_RGB32(128, 128, 140)).searched);
    PX_RGB32 const hit = p.color(exact);
    EXPECT_LE(std::abs(static_cast<int>(hit.blue()) - 140), 20);
    // Alpha is ignored for the key.
    EXPECT_EQ(p.closest_match(PX_RGB32(128, 128, 140, 7), true), exact);

    // Ties go to the lowest index; distance 0 stops the search.
    PX_Palette s;
    s.set_entry(5, PX_RGB32(10, 0, 0), 1);
    s.set_entry(6, PX_RGB32(30, 0, 0), 1);
    EXPECT_EQ(s.closest_match(PX_RGB32(20, 0, 0), true), 5);
    EXPECT_EQ(s.closest_match(PX_RGB32(30, 0, 0), false), 6);

    // An install empties the cache.
    PX_Palette t = s;
    t.set_entry(7, PX_RGB32(21, 0, 0), 1);
    EXPECT_EQ(t.closest_match(PX_RGB32(20, 0, 0), true), 7);
}

TEST(PexalPalette, FirstAvailableBlock)
{
    PX_Palette p;
    p.set_entry(10, PX_RGB32(1, 1, 1), 1);
    EXPECT_EQ(p.first_available_block(11), 11);
    EXPECT_EQ(p.first_available_block(10), 0);
    EXPECT_EQ(p.first_available_block(245), 11);
    EXPECT_EQ(p.first_available_block(246), -1);
    EXPECT_EQ(p.first_available_block(0), -1);
    EXPECT_EQ(p.first_available_block(300), -1);
    EXPECT_FALSE(p.set_entry(256, PX_RGB32(), 1));
    EXPECT_FALSE(p.set_entry(-1, PX_RGB32(), 1));
    EXPECT_EQ(p.color(-1), PX_RGB32());
    EXPECT_EQ(p.use_count(999), 0);
}

TEST(PexalPalette, BodyCopyStartsWithEmptyCache)
{
    PX_Palette p;
    p.install(cube666());
    p.closest_match(PX_RGB32(1, 2, 3), false);
    PX_Palette_Data* c = p.data()->copy();
    EXPECT_TRUE(c->match_cache.empty());
    EXPECT_NE(c->cube, nullptr);
    EXPECT_EQ(c->entries[10].use_count, 1);
    EXPECT_NE(c->serial_id(), p.data()->serial_id());
    delete c;

    PX_Color_Mapper m;
    m.table[3] = 42;
    PX_Color_Mapper* mc = m.copy();
    EXPECT_EQ(mc->table[3], 42u);
    delete mc;
}

}  // namespace
