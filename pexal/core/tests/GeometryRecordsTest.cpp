#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "pexal/PX_Ellipse.h"
#include "pexal/PX_PointCloud.h"
#include "pexal/PX_Polygon.h"
#include "pexal/PX_RenderBuffer.h"
#include "pexal/PX_SelectionDelegate.h"
#include "pexal/PX_Text.h"

namespace {

struct CountingCache : PX_Cached_Data {
    static inline int alive = 0;
    CountingCache() { ++alive; }
    ~CountingCache() override { --alive; }
};

struct Dummy : PX_Counted {
    Dummy* copy() const override { return new Dummy; }
};

TEST(PolygonRecord, CopyOwnsPointsOfTheSourcePrecision) {
    PX_Point_D pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PX_Polygon poly(3, pts, false);
    EXPECT_EQ(poly.data()->points_d, pts);
    PX_Polygon_Data* c = poly.data()->copy();
    EXPECT_TRUE(c->is_double());
    EXPECT_NE(c->points_d, pts);
    EXPECT_EQ(c->points_d[1].x, 1.0);
    EXPECT_NE(dynamic_cast<PX_Polygon_Data*>(static_cast<PX_Point_Set_Data*>(c)), nullptr);
    delete c;
}

TEST(TextRecord, NarrowTextBorrowsOrOwns) {
    PX_Point at{1, 2, 3};
    char const* abc = "abc";
    PX_Text borrowed(&at, abc, -1, false);
    EXPECT_EQ(borrowed.data()->length, 3);
    EXPECT_EQ(borrowed.data()->text, abc);
    EXPECT_EQ(borrowed.data()->position, &at);
    EXPECT_EQ(borrowed.data()->flags, 0u);

    PX_Text owned(&at, abc, -1, true);
    EXPECT_NE(owned.data()->text, abc);
    EXPECT_STREQ(owned.data()->text, "abc");
    EXPECT_NE(owned.data()->position, &at);
    EXPECT_EQ(owned.data()->position->y, 2.0f);
    EXPECT_EQ(owned.data()->flags, 3u);

    PX_Text empty(&at, static_cast<char const*>(nullptr), 5, false);
    EXPECT_EQ(empty.data()->flags, 3u);
    EXPECT_NE(empty.data()->text, nullptr);
    EXPECT_EQ(empty.data()->length, 5);

    PX_Text_Data* c = borrowed.data()->copy();
    EXPECT_EQ(c->flags, 3u);
    EXPECT_STREQ(c->text, "abc");
    EXPECT_NE(c->position, &at);
    delete c;
}

TEST(TextRecord, WideTextIsAlwaysCopiedWhenGiven) {
    PX_Point_D at{1, 2, 3};
    wchar_t const xyz[] = {L'x', L'y', L'z'};  // no terminator
    PX_Text wide(&at, xyz, 3, false);
    EXPECT_EQ(wide.data()->flags, 3u);
    EXPECT_NE(wide.data()->wide_text, xyz);
    EXPECT_EQ(std::wmemcmp(wide.data()->wide_text, xyz, 3), 0);
    EXPECT_NE(wide.data()->position_d, &at);
    EXPECT_EQ(wide.data()->position, nullptr);

    PX_Text none(&at, static_cast<wchar_t const*>(nullptr), 4, false);
    EXPECT_EQ(none.data()->flags, 0u);
    EXPECT_EQ(none.data()->position_d, &at);

    PX_Text_Data* c = wide.data()->copy();
    EXPECT_EQ(std::wmemcmp(c->wide_text, xyz, 3), 0);
    EXPECT_EQ(c->position_d->z, 3.0);
    delete c;

    // Lengths that have no meaning stay memory-safe.
    PX_Text neg(static_cast<PX_Point const*>(nullptr), static_cast<wchar_t const*>(nullptr), -1, true);
    EXPECT_EQ(neg.data()->length, 0);
    EXPECT_EQ(neg.data()->position->x, 0.0f);
}

TEST(EllipseRecord, CopyCarriesAllFields) {
    PX_Ellipse e(PX_Point{1, 2, 3}, PX_Point{4, 5, 6}, 0.5f, 0.25f);
    PX_Ellipse_Data* c = e.data()->copy();
    EXPECT_EQ(c->second_point, (PX_Point{4, 5, 6}));
    EXPECT_EQ(c->second_value, 0.25f);
    EXPECT_EQ(c->reserved, 0u);
    EXPECT_NE(c->serial_id(), e.data()->serial_id());
    delete c;
}

TEST(PointCloudRecord, DefaultsAndCopy) {
    int source = 0;
    PX_PointCloud cloud(&source);
    PX_PointCloud_Data* d = cloud.writeable();
    EXPECT_EQ(d->words_4[3], 4);
    EXPECT_EQ(d->scans.capacity(), 16);
    EXPECT_TRUE(d->entries[63].flag);
    EXPECT_TRUE(d->flags_21[3]);
    d->scans[40].number = 7;  // grows the table
    std::wcscpy(d->scans[40].name, L"scan");
    d->entries[2].second = 9;
    d->colors[20] = PX_RGB32(0x11223344u);
    d->attachment = new Dummy;
    d->byte_22 = 5;
    d->set_cached_data(new CountingCache);

    PX_PointCloud_Data* c = d->copy();
    EXPECT_EQ(c->source, &source);
    EXPECT_GE(c->scans.capacity(), d->scans.capacity());  // grown on assignment
    EXPECT_EQ(c->scans[40].number, 7);
    EXPECT_STREQ(c->scans[40].name, L"scan");
    EXPECT_EQ(c->entries[2].second, 9);
    EXPECT_EQ(c->colors.capacity(), d->colors.capacity());
    EXPECT_EQ(c->colors[20].value, 0x11223344u);
    EXPECT_FALSE(c->attachment);
    EXPECT_EQ(c->byte_22, 0);
    EXPECT_EQ(c->cached_data, nullptr);
    delete c;

    // A name without a terminator is cut to 255 characters and terminated.
    PX_PointCloud_ScanInfo full;
    std::wmemset(full.name, L'a', 256);
    PX_PointCloud_ScanInfo copy = full;
    EXPECT_EQ(std::wcslen(copy.name), 255u);
}

TEST(CachedRecords, ReplacingFormOfSetCachedData) {
    auto check = [](auto& body) {
        int const base = CountingCache::alive;
        auto* first = new CountingCache;
        body.set_cached_data(first);
        body.set_cached_data(first);  // same record: kept
        EXPECT_EQ(CountingCache::alive, base + 1);
        body.set_cached_data(new CountingCache);  // another: the old one goes
        EXPECT_EQ(CountingCache::alive, base + 1);
        body.set_cached_data(nullptr);
        EXPECT_EQ(CountingCache::alive, base);
        body.set_cached_data(new CountingCache);
    };
    {
        PX_RenderBuffer_Data rb;
        check(rb);
        PX_SelectionDelegate_Data sd;
        check(sd);
        PX_PointCloud_Data pc(nullptr);
        check(pc);
        EXPECT_EQ(CountingCache::alive, 3);
    }
    EXPECT_EQ(CountingCache::alive, 0);
}

TEST(RenderBufferRecord, CopySharesArraysAndDropsColour) {
    float vertices[6] = {};
    uint16_t indices[2] = {0, 1};
    PX_RenderBuffer rb(new PX_RenderBuffer_Data);
    PX_RenderBuffer_Data* d = rb.writeable();
    d->vertex_count = 2;
    d->index_count = 2;
    d->vertices = vertices;
    d->indices = indices;
    d->short_indices = true;
    d->primitive = PX_RENDERBUFFER_LINES;
    d->color = PX_RGB32(0xFF00FF00u);
    d->has_color = true;
    d->flag_bytes[3] = 1;
    PX_RenderBuffer_Data* c = d->copy();
    EXPECT_EQ(c->vertices, vertices);
    EXPECT_EQ(c->indices, indices);
    EXPECT_TRUE(c->short_indices);
    EXPECT_EQ(c->primitive, PX_RENDERBUFFER_LINES);
    EXPECT_EQ(c->color.value, 0u);
    EXPECT_FALSE(c->has_color);
    EXPECT_EQ(c->flag_bytes[3], 0);
    delete c;

    PX_SelectionDelegate_Data sd;
    sd.reserved[0] = 5;
    PX_SelectionDelegate_Data* sc = sd.copy();
    EXPECT_EQ(sc->reserved[0], 0u);
    delete sc;
}

}  // namespace
