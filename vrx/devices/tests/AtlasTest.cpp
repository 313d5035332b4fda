// Texture atlases: cell and column placement, reuse order of freed charts,
// bad sizes, clones, and seeded operation sequences whose charts must never
// overlap or leave the raster.

#include <algorithm>
#include <cstdint>
#include <random>

#include "DevicesTestSupport.h"
#include "vrx/devices/Resources/Bitmaps/Atlas.h"
#include "vrx/devices/Resources/Bitmaps/Rasters.h"

namespace devtest {
namespace {

class TestRaster : public IBaseRaster {
public:
    TestRaster(int width, int height) {
        mWidth = width;
        mHeight = height;
    }
    int CurObjectCount() const override { return 0; }
    bool DisposeResource() override { return true; }
};

// Holds one reference on an atlas for the scope.
template <class T>
struct Held {
    explicit Held(T* atlas) : p(atlas) { p->AddRef(); }
    ~Held() { p->ReleaseRef(); }
    T* operator->() const { return p; }
    T* p;
};

bool Overlap(const Chart& a, const Chart& b) {
    return a.mOrigin.x < b.mOrigin.x + b.mSize.x && b.mOrigin.x < a.mOrigin.x + a.mSize.x &&
           a.mOrigin.y < b.mOrigin.y + b.mSize.y && b.mOrigin.y < a.mOrigin.y + a.mSize.y;
}

TEST(UniformAtlas, CellsRowByRowAndReuseMostRecentFirst) {
    TestRaster raster(256, 128);
    Held<UniformAtlas> atlas(new UniformAtlas(&raster, vec2<int>{60, 60}, 4));
    EXPECT_EQ(atlas->Columns(), 3);
    EXPECT_EQ(atlas->Rows(), 1);
    UString* a = Intern(L"a");
    Chart* first = atlas->Add(a, nullptr, 1, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mOrigin.x, 4);
    EXPECT_EQ(first->mOrigin.y, 4);
    Chart* second = atlas->Add(Intern(L"b"), nullptr, 2, nullptr);
    EXPECT_EQ(second->mOrigin.x, 68);
    EXPECT_EQ(atlas->Add(nullptr, nullptr, 3, nullptr)->mOrigin.x, 132);
    EXPECT_EQ(atlas->Add(nullptr, nullptr, 4, nullptr), nullptr) << "grid full";

    EXPECT_TRUE(atlas->RemoveAt(0));  // cell x = 4
    EXPECT_TRUE(atlas->RemoveAt(0));  // cell x = 68, freed last
    EXPECT_FALSE(atlas->RemoveAt(1)) << "only one chart left in use";
    EXPECT_FALSE(atlas->RemoveAt(-1));
    Chart* reused = atlas->Add(nullptr, nullptr, 7, nullptr);
    EXPECT_EQ(reused->mOrigin.x, 68);
    EXPECT_EQ(reused->Name(), Intern(L"b")) << "a null name keeps the old one";
    EXPECT_EQ(reused->mUserID, 7);
    EXPECT_EQ(atlas->Add(nullptr, nullptr, 8, nullptr)->mOrigin.x, 4);
    EXPECT_EQ(atlas->IndexOf(8, 0), 2);
    EXPECT_EQ(atlas->IndexOf(8, 3), -1);
    EXPECT_EQ((*atlas.p)[a], &atlas->GetChart(2));
    EXPECT_TRUE(atlas->Remove(atlas->GetChart(0)));
    Chart stranger;
    EXPECT_FALSE(atlas->Remove(stranger));
    EXPECT_NE(atlas->GetInterface(Intern(L"AAtlas")), nullptr);
    EXPECT_NE(atlas->GetInterface(Intern(L"UniformAtlas")), nullptr);
    EXPECT_EQ(atlas->GetInterface(Intern(L"NonUniformAtlas")), nullptr);
}

TEST(UniformAtlas, DegenerateCellsGiveAnEmptyGrid) {
    TestRaster raster(64, 64);
    RecordingErrors errors;
    const struct {
        vec2<int> cell;
        int guard;
    } cases[] = {{{0, 0}, 0}, {{-5, 8}, 2}, {{8, -20}, 30}, {{100, 100}, 0}};
    for (const auto& c : cases) {
        Held<UniformAtlas> atlas(new UniformAtlas(&raster, c.cell, c.guard));
        EXPECT_EQ(atlas->Add(nullptr, nullptr, 0, nullptr), nullptr) << c.cell.x << "," << c.cell.y;
    }
    // Cells enlarged after the grid was laid out are not handed out past the raster.
    Held<UniformAtlas> grown(new UniformAtlas(&raster, vec2<int>{16, 16}, 0));
    grown->SetSize(vec2<int>{40, 40});
    EXPECT_NE(grown->Add(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(grown->Add(nullptr, nullptr, 0, nullptr), nullptr);
    Held<UniformAtlas> empty(new UniformAtlas(nullptr, vec2<int>{8, 8}, 0));
    EXPECT_EQ(empty->Add(nullptr, nullptr, 0, nullptr), nullptr);
    empty->Owner(&raster);
    EXPECT_EQ(empty->Columns(), 8);
    EXPECT_NE(empty->Add(nullptr, nullptr, 0, nullptr), nullptr);
}

TEST(NonUniformAtlas, ColumnsSpanAndRemovalRules) {
    TestRaster raster(128, 100);
    Held<NonUniformAtlas> atlas(new NonUniformAtlas(&raster, 32, 2));
    EXPECT_EQ(atlas->ColumnCount(), 4);
    const vec2<int> wide{40, 10};
    EXPECT_EQ(atlas->SizeToColumnCount(atlas->EnlargeSizeByGuard(wide)), 2);
    Chart* a = atlas->Add(Intern(L"a"), &wide, 1, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mOrigin.x, 2);
    EXPECT_EQ(a->mOrigin.y, 2);
    EXPECT_EQ(atlas->ColumnHeight(0), 14u);
    EXPECT_EQ(atlas->ColumnHeight(1), 14u);
    EXPECT_EQ(atlas->ColumnHeight(2), 0u);

    // The next chart of the same size goes to the empty columns 2-3.
    Chart* b = atlas->Add(Intern(L"b"), &wide, 2, nullptr);
    EXPECT_EQ(b->mOrigin.x, 66);
    // Topmost chart removed: its columns drop back, the same size lands there again.
    EXPECT_TRUE(atlas->RemoveAt(1));
    EXPECT_EQ(atlas->ColumnHeight(2), 0u);
    EXPECT_EQ(atlas->FreeCharts().Count(), 0);
    EXPECT_EQ(atlas->Add(nullptr, &wide, 3, nullptr)->mOrigin.x, 66);

    // A chart with another above it goes to the free list; the free chart is
    // reused (smaller size, same origin) only when strictly cheaper.
    const vec2<int> small{28, 10};
    Chart* above = atlas->Add(Intern(L"c"), &small, 4, nullptr);
    EXPECT_EQ(above->mOrigin.y, 16);
    EXPECT_TRUE(atlas->RemoveAt(0));  // "a", below "c"
    EXPECT_EQ(atlas->FreeCharts().Count(), 1);
    EXPECT_EQ(atlas->ColumnHeight(0), 28u);
    const vec2<int> tiny{20, 6};
    Chart* reused = atlas->Add(nullptr, &tiny, 5, nullptr);
    EXPECT_EQ(reused->mOrigin.x, 2);
    EXPECT_EQ(reused->mOrigin.y, 2);
    EXPECT_EQ(reused->mSize.x, 20);
    EXPECT_EQ(reused->Name(), Intern(L"a"));

    // Nothing fits: too tall for every column and no free chart large enough.
    const vec2<int> tall{10, 99};
    EXPECT_EQ(atlas->Add(nullptr, &tall, 6, nullptr), nullptr);
    EXPECT_FALSE(atlas->RemoveAt(atlas->ChartCount()));
}

TEST(NonUniformAtlas, BadSizesAndColumnWidthsAreRefused) {
    TestRaster raster(64, 64);
    RecordingErrors errors;
    Held<NonUniformAtlas> noColumns(new NonUniformAtlas(&raster, 0, 2));
    const vec2<int> size{8, 8};
    EXPECT_EQ(noColumns->ColumnCount(), 0);
    EXPECT_EQ(noColumns->Add(nullptr, &size, 0, nullptr), nullptr);
    Held<NonUniformAtlas> atlas(new NonUniformAtlas(&raster, 16, 1));
    const vec2<int> bad[] = {{-1, 4}, {4, -1}, {0, 4}, {4, 0}, {2147483647, 4}};
    for (const auto& s : bad) EXPECT_EQ(atlas->Add(nullptr, &s, 0, nullptr), nullptr) << s.x << "," << s.y;
    EXPECT_EQ(atlas->Add(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_GE(errors.messages.size(), 7u);
    // Raster 100 wide, columns of 32: the fourth column reaches past x = 100,
    // so a full-width chart never lands there.
    TestRaster odd(100, 40);
    Held<NonUniformAtlas> edge(new NonUniformAtlas(&odd, 32, 0));
    const vec2<int> column{32, 40};
    for (int i = 0; i < 3; ++i) ASSERT_NE(edge->Add(nullptr, &column, i, nullptr), nullptr);
    EXPECT_EQ(edge->Add(nullptr, &column, 3, nullptr), nullptr);
}

TEST(Atlas, CloneCopiesChartsWithoutSharing) {
    TestRaster raster(64, 64);
    const int charts = Chart::NetObjectCount();
    {
        Held<NonUniformAtlas> atlas(new NonUniformAtlas(&raster, 16, 0));
        const vec2<int> size{10, 10};
        atlas->Add(Intern(L"x"), &size, 1, nullptr)->AddVoidAttachment(Intern(L"tag"), &raster);
        atlas->Add(Intern(L"y"), &size, 2, nullptr);
        // The attachment moves with its chart through list growth and removal.
        for (int i = 0; i < 6; ++i) atlas->Add(nullptr, &size, 10 + i, nullptr);
        EXPECT_EQ(atlas->GetChart(0).GetAttachmentVoidData(Intern(L"tag")), &raster);
        Held<NonUniformAtlas> copy(static_cast<NonUniformAtlas*>(atlas->Clone()));
        EXPECT_EQ(copy->ChartCount(), atlas->ChartCount());
        EXPECT_EQ(copy->GetChart(1).Name(), Intern(L"y"));
        EXPECT_EQ(copy->GetChart(0).Attachments(), nullptr);
        EXPECT_EQ(copy->ColumnHeight(0), atlas->ColumnHeight(0));
        copy->ClearCharts();
        EXPECT_EQ(atlas->ChartCount(), 8);
        EXPECT_NE(atlas->ColumnHeight(0), 0u);
        atlas->RemoveAt(0);
        EXPECT_EQ(atlas->GetChart(0).Name(), Intern(L"y"));
    }
    EXPECT_EQ(Chart::NetObjectCount(), charts);
}

// Seeded sequences of Add / RemoveAt / ClearCharts / Owner on both packers.
// Charts in use and free never overlap one another and lie inside the raster;
// column heights stay within the atlas.
TEST(Atlas, SeededSequencesKeepChartsApartAndInside) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        TestRaster first(pick(1, 200), pick(1, 200)), second(pick(1, 200), pick(1, 200));
        const int guard = pick(0, 8);
        const bool uniform = seed % 2 == 0;
        RecordingErrors errors;
        AAtlas* raw = uniform ? static_cast<AAtlas*>(new UniformAtlas(&first, vec2<int>{pick(0, 40), pick(0, 40)}, guard))
                              : new NonUniformAtlas(&first, pick(0, 48), guard);
        Held<AAtlas> atlas(raw);
        for (int step = 0; step < 300; ++step) {
            const int op = pick(0, 99);
            const IBaseRaster* r = atlas->Raster();
            if (op < 60) {
                const vec2<int> size{pick(0, r->Width() + 1), pick(0, r->Height() + 1)};
                Chart* c = atlas->Add(nullptr, &size, step, nullptr);
                if (c) {
                    ASSERT_EQ(&atlas->GetChart(atlas->ChartCount() - 1), c);
                }
            } else if (op < 92) {
                const int count = atlas->ChartCount();
                const int index = pick(-1, count);
                ASSERT_EQ(atlas->RemoveAt(index), index >= 0 && index < count);
            } else if (op < 96) {
                atlas->ClearCharts();
                ASSERT_EQ(atlas->ChartCount(), 0);
            } else {
                atlas->Owner(r == &first ? &second : &first);
                ASSERT_EQ(atlas->ChartCount(), 0);
            }
            std::vector<const Chart*> all;
            for (int i = 0; i < atlas->ChartCount(); ++i) all.push_back(&atlas->GetChart(i));
            for (int i = 0; i < atlas->FreeCharts().Count(); ++i) all.push_back(&atlas->FreeCharts()[i]);
            const IBaseRaster* now = atlas->Raster();
            for (size_t i = 0; i < all.size(); ++i) {
                const Chart& c = *all[i];
                ASSERT_GE(c.mOrigin.x, 0);
                ASSERT_GE(c.mOrigin.y, 0);
                ASSERT_LE(c.mOrigin.x + c.mSize.x, now->Width()) << "seed " << seed << " step " << step;
                ASSERT_LE(c.mOrigin.y + c.mSize.y, now->Height()) << "seed " << seed << " step " << step;
                for (size_t j = i + 1; j < all.size(); ++j)
                    ASSERT_FALSE(Overlap(c, *all[j])) << "seed " << seed << " step " << step;
            }
            if (!uniform) {
                auto* n = static_cast<NonUniformAtlas*>(atlas.p);
                for (int k = 0; k < n->ColumnCount(); ++k)
                    ASSERT_LE(n->ColumnHeight(k), static_cast<unsigned>(now->Height()));
            }
        }
    }
}

}  // namespace
}  // namespace devtest
