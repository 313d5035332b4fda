#include "pexal/PX_Line_Type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

PX_Line_Type_Pattern_Data make(std::vector<double> const& v, int kind = 0) {
    return PX_Line_Type_Pattern_Data(v.data(), static_cast<int>(v.size()), kind);
}

TEST(LineTypeHash, Functions) {
    EXPECT_EQ(hash_code(-1), 0xFFFFFFFFu);
    EXPECT_EQ(hash_code(0x1234567800000001LL), 0x12345679u);
    EXPECT_EQ(hash_code(1.0), 0x3FF00000u);
    EXPECT_EQ(hash_float(1.0f), 0x3F800000u);
    double const one = 1.0;
    EXPECT_EQ(hash_array2(&one, 1), 0x81E003C1u);
    EXPECT_EQ(hash_array2(nullptr, 3), 0u);
    EXPECT_EQ(hash_array2(&one, 0), 0u);
    EXPECT_EQ(hash_array2(&one, -2), 0u);  // nothing is read without a count
}

TEST(LineTypePattern, Classification) {
    struct Case {
        std::vector<double> values;
        int type;
        double total;
    } const cases[] = {
        {{1.0, -0.5}, PX_PATTERN_DASHES, 1.5},
        {{0.0, -0.5}, PX_PATTERN_DOTS, 0.5},
        {{-0.5, 0.0}, PX_PATTERN_DOTS, 0.5},
        {{0.0, -0.5, 1.0, -0.5}, PX_PATTERN_MIXED, 2.0},
        {{}, PX_PATTERN_DOTS, 0.0},
        {{1.0, 1.0}, PX_PATTERN_MIXED, 2.0},
        {{0.0000005, -1.0}, PX_PATTERN_DOTS, 1.0000005},
        {{1.0}, PX_PATTERN_MIXED, 1.0},  // an unbalanced dash
        {{0.0, 0.0, -1.0, -1.0}, PX_PATTERN_MIXED, 2.0},
    };
    for (auto const& c : cases) {
        auto p = make(c.values);
        EXPECT_EQ(p.pattern_type, c.type) << c.values.size();
        EXPECT_DOUBLE_EQ(p.total_length, c.total);
        EXPECT_EQ(p.hash, hash_array2(c.values.data(), static_cast<int>(c.values.size())));
    }
    auto neg = PX_Line_Type_Pattern_Data(nullptr, -4, 0);
    EXPECT_EQ(neg.length(), 0);
    EXPECT_EQ(neg.pattern_type, PX_PATTERN_DOTS);

    auto src = make({1.0, -0.5}, 7);
    PX_Line_Type_Pattern_Data* c = src.copy();
    EXPECT_EQ(c->kind, 7);
    EXPECT_EQ(c->hash, src.hash);
    EXPECT_EQ(c->values[1], -0.5);
    EXPECT_NE(c->serial_id(), src.serial_id());
    delete c;
}

TEST(LineTypePattern, CreateInternsWithinTheTolerance) {
    double const a[] = {1.0, -0.5};
    double const b[] = {1.0000001, -0.5};
    double const far[] = {1.00001, -0.5};
    PX_Line_Type_Pattern p1 = PX_Line_Type_Pattern::create(a, 2, 11);
    PX_Line_Type_Pattern p2 = PX_Line_Type_Pattern::create(b, 2, 11);
    PX_Line_Type_Pattern p3 = PX_Line_Type_Pattern::create(a, 2, 12);
    PX_Line_Type_Pattern p4 = PX_Line_Type_Pattern::create(far, 2, 11);
    PX_Line_Type_Pattern p5 = PX_Line_Type_Pattern::create(a, 1, 11);
    EXPECT_EQ(p1.data(), p2.data());
    EXPECT_NE(p1.data(), p3.data());
    EXPECT_NE(p1.data(), p4.data());
    EXPECT_NE(p1.data(), p5.data());
    PX_Line_Type_Pattern loose(a, 2, 11);
    EXPECT_NE(loose.data(), p1.data());
    EXPECT_TRUE(PX_Line_Type_Pattern::None.empty());
}

// The registry must answer like an in-order search for the first equal
// pattern, also for values crowded around its internal bucket edges.
TEST(LineTypePattern, CreateMatchesAnInOrderSearch) {
    int const kind = 777001;
    double const edge = 3.0 / 524288.0 * 1000.0;  // a multiple of 2^-19
    std::vector<std::vector<double>> requests;
    unsigned seed = 12345;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        double const jitter = (static_cast<int>((seed >> 8) % 10001) - 5000) * 1e-9;  // +-5e-6
        requests.push_back({edge + jitter, -1.0 - ((seed >> 4) % 3) * 0.5});
    }
    std::vector<PX_Line_Type_Pattern> registered;  // reference registry, in order
    for (auto const& v : requests) {
        PX_Line_Type_Pattern const* expected = nullptr;
        for (auto const& p : registered)
            if (p.data()->is_equal_to(v.data(), 2, kind)) {
                expected = &p;
                break;
            }
        PX_Line_Type_Pattern got = PX_Line_Type_Pattern::create(v.data(), 2, kind);
        if (expected != nullptr) {
            EXPECT_EQ(got.data(), expected->data());
        } else {
            for (auto const& p : registered) EXPECT_NE(got.data(), p.data());
            registered.push_back(got);
        }
    }
    EXPECT_GT(registered.size(), 10u);

    // Non-finite values never equal anything, so each request is a new body.
    double const nan_pattern[] = {std::nan(""), -1.0};
    EXPECT_NE(PX_Line_Type_Pattern::create(nan_pattern, 2, kind).data(),
              PX_Line_Type_Pattern::create(nan_pattern, 2, kind).data());
    EXPECT_EQ(PX_Line_Type_Pattern::create(nullptr, 0, kind).data(),
              PX_Line_Type_Pattern::create(nullptr, -3, kind).data());
}

TEST(LineTypePattern, ConcurrentCreatorsShareOneBody) {
    double const v[] = {3.25, -1.5, 0.0, -1.5};
    std::vector<PX_Line_Type_Pattern_Data*> got(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { got[t] = PX_Line_Type_Pattern::create(v, 4, 99).data(); });
    for (auto& th : threads) th.join();
    for (auto* p : got) EXPECT_EQ(p, got[0]);
}

TEST(LineTypeSet, AddEnforcesOnePattern) {
    double const a[] = {2.0, -1.0};
    double const b[] = {0.0, -1.0};
    auto pa = PX_Line_Type_Pattern::create(a, 2, 0);
    auto pb = PX_Line_Type_Pattern::create(b, 2, 0);
    PX_Line_Type_Set set;
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(set.add(PX_Line_Type(1, 1, 0, 1, pa)));
    EXPECT_EQ(set.data()->pattern.get(), pa.data());
    EXPECT_FALSE(set.add(PX_Line_Type(1, 1, 0, 1, pb)));
    EXPECT_TRUE(set.add(PX_Line_Type::None));
    EXPECT_TRUE(set.add(PX_Line_Type(0, 0, 0.5, 2, pa)));
    EXPECT_EQ(set.data()->count(), 3);
    EXPECT_EQ(set.data()->line_type(2).data()->pattern_offset, 0.5);
}

TEST(LineTypeSet, GrowthAndCopies) {
    PX_Line_Type_Set_Data set;
    for (int i = 0; i < 16; ++i) set.add(PX_Line_Type::None);
    EXPECT_EQ(set.line_types.capacity(), 16);
    set.add(PX_Line_Type::None);
    EXPECT_EQ(set.line_types.capacity(), 32);

    PX_Line_Type_Set_Data three;
    double const a[] = {1.0, -1.0};
    auto p = PX_Line_Type_Pattern::create(a, 2, 5);
    PX_Line_Type lt(0, 0, 0, 1, p);
    for (int i = 0; i < 3; ++i) three.add(lt);
    three.scale = 2.5;
    int skips[] = {1};
    three.skip_list = skips;
    PX_Line_Type_Set_Data* c = three.copy();
    EXPECT_EQ(c->count(), 3);
    EXPECT_EQ(c->line_types.capacity(), 3);
    EXPECT_EQ(c->pattern.get(), p.data());
    EXPECT_EQ(c->scale, 2.5);
    EXPECT_EQ(c->skip_list, skips);
    EXPECT_EQ(lt.data()->reference_count(), 7);
    EXPECT_TRUE(c->add(lt));
    EXPECT_EQ(c->count(), 4);
    delete c;
    EXPECT_EQ(lt.data()->reference_count(), 4);

    PX_Line_Type_Set_Data empty;
    PX_Line_Type_Set_Data* e = empty.copy();
    EXPECT_EQ(e->line_types.capacity(), 0);
    e->add(lt);
    EXPECT_EQ(e->line_types.capacity(), 16);
    delete e;
}

TEST(LineTypeSet, ChangesCopyASharedSetAndRenewTheSerialId) {
    PX_Line_Type_Set a;
    a.add(PX_Line_Type::None);
    PX_Line_Type_Set b = a;
    uint32_t const id = a.data()->serial_id();
    EXPECT_TRUE(b.add(PX_Line_Type::None));
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(a.data()->count(), 1);
    EXPECT_EQ(b.data()->count(), 2);
    EXPECT_EQ(a.data()->serial_id(), id);

    uint32_t const before = b.data()->serial_id();
    PX_Line_Type_Set_Data* body = b.data();
    b.add(PX_Line_Type::None);
    EXPECT_EQ(b.data(), body);  // sole owner: changed in place
    EXPECT_NE(b.data()->serial_id(), before);

    double const x[] = {4.0, -4.0};
    double const y[] = {5.0, -5.0};
    b.add(PX_Line_Type(0, 0, 0, 1, PX_Line_Type_Pattern::create(x, 2, 0)));
    PX_Line_Type_Set shared = b;
    uint32_t const kept = b.data()->serial_id();
    EXPECT_FALSE(b.add(PX_Line_Type(0, 0, 0, 1, PX_Line_Type_Pattern::create(y, 2, 0))));
    EXPECT_EQ(b.data(), shared.data());  // a refused line type copies nothing
    EXPECT_EQ(b.data()->serial_id(), kept);
}

}  // namespace
