// NURBS numeric vectors and lists.

#include "vrx/objects/primitives/NmList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VRX::Objects;

namespace {

TEST(NmVectorTest, StorageResetAndResize) {
    NmVector<double> v3(3), v5(5);
    EXPECT_EQ(v3.Dim(), 3);
    EXPECT_EQ(v5.Dim(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v5[i], 0.0);
    const double six[] = {1, 2, 3, 4, 5, 6};
    NmVector<double> a(6, six);
    a.Reset(6);
    EXPECT_EQ(a[5], 6.0);  // same heap dimension keeps values
    NmVector<double> b(3, six);
    b.Reset(3);
    EXPECT_EQ(b[0], 0.0);
    NmVector<double> c(3, six);
    c.resize(6);
    EXPECT_EQ(c[2], 3.0);
    EXPECT_EQ(c[4], 0.0);  // added components are cleared
    c.resize(2);
    EXPECT_EQ(c.Dim(), 2);
    EXPECT_EQ(c[1], 2.0);
    NmVector<double> copy(a);
    copy[0] = 42;
    EXPECT_EQ(a[0], 1.0);
}

TEST(NmVectorTest, ComparisonsNormsAndArithmetic) {
    const double p12[] = {1, 2}, p23[] = {2, 3}, p13[] = {1, 3};
    NmVector<double> a(2, p12), b(2, p23), c(2, p13);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(c < b);
    EXPECT_FALSE(c > b);
    NmVector<double> e1, e2;
    EXPECT_EQ(e1 * e2, 0.0);
    EXPECT_TRUE(e1 == e2);
    EXPECT_TRUE(e1 < e2);
    NmVector<float> f1(1, 1.0f), f2(1, 1.0f + std::ldexp(1.0f, -23));
    EXPECT_TRUE(f1 != f2);
    NmVector<double> d1(1, 1.0), d2(1, 1.0 + 1e-13);
    EXPECT_TRUE(d1 == d2);
    const double m32[] = {-3, 2};
    NmVector<double> m(2, m32);
    EXPECT_EQ(m.VecAbs(), 3.0);
    EXPECT_EQ(m.VecMin(), -3.0);
    EXPECT_EQ(m.VecMax(), 2.0);
    EXPECT_EQ(a * b, 8.0);
    // Mixed dimensions run over the smaller one.
    NmVector<double> longer(5, 1.0), shorter(2, 2.0);
    longer += shorter;
    EXPECT_EQ(longer[1], 3.0);
    EXPECT_EQ(longer[2], 1.0);
    EXPECT_EQ(longer * shorter, 12.0);
    NmVector<double> z(1, 0.0);
    z.Negate();
    EXPECT_TRUE(std::signbit(z[0]));
    NmVector<double> sq = b.Coord([](double x) { return x * x; });
    EXPECT_EQ(sq[1], 9.0);
}

std::vector<int> Chain(const NmList<double>& l) {
    std::vector<int> out;
    for (int i = l.Count() ? 0 : -1, guard = 0; i >= 0 && guard <= l.Count(); i = l.Next(i), ++guard) out.push_back(i);
    return out;
}

TEST(NmListTest, InsertionOrderLocusAndMiddle) {
    NmList<double> l(4);
    NmVector<double> a(4, 1.0), b(4, 2.0), c(4, 3.0);
    l.Append(a);
    l.Append(b);
    EXPECT_EQ(Chain(l), (std::vector<int>{0, 1}));
    EXPECT_EQ(l.Middle(0, 1), 0);
    l.AtLocus(0).Insert(c);
    EXPECT_EQ(Chain(l), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(l.Locus(), 2);
    EXPECT_EQ(l.Last(), 1);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Middle(0, 1), 2);
    EXPECT_EQ(l.Count(0, 1), 3);
    EXPECT_EQ(l.Count(2, 2), 1);
    EXPECT_EQ(l.Count(1, 0), 1);  // 0 not reachable from 1: stops at the end
    EXPECT_EQ(l.Middle(1, 0), 1);
    l.AtLocus(1);
    ++l;
    EXPECT_EQ(l.Locus(), -1);
    EXPECT_TRUE(l.IsNext(1));
    NmVector<double> out;
    l.Object(out);  // no locus: nothing copied
    EXPECT_EQ(out.Dim(), 0);
    l.Set(a);  // no locus: nothing written
    l.Object(1, out);
    EXPECT_EQ(out[0], 2.0);

    NmList<double> copy(4);
    copy.Append(l);
    std::vector<double> firsts;
    for (int i : Chain(copy)) {
        copy.Object(i, out);
        firsts.push_back(out[0]);
    }
    EXPECT_EQ(firsts, (std::vector<double>{1, 3, 2}));

    l.AtLocus(-1).Insert(c);
    EXPECT_EQ(l.Count(), 1);
    l += a;
    l.Object(0, out);
    EXPECT_EQ(out[0], 4.0);
}

TEST(NmListTest, GrowthKeepsOrderAndSetOnEmptyList) {
    NmList<double> l(4);
    for (int i = 0; i < 257; ++i) l.Append(NmVector<double>(4, double(i)));
    EXPECT_EQ(l.Capacity(), 512);
    NmVector<double> v;
    int expected = 0;
    for (int i : Chain(l)) {
        l.Object(i, v);
        EXPECT_EQ(v[0], double(expected++));
    }
    EXPECT_EQ(expected, 257);
    NmList<double> empty;
    empty.Set(NmVector<double>(3, 7.0));
    EXPECT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty.Next(0), -1);
    empty.Object(0, v);
    EXPECT_EQ(v[2], 7.0);
}

}  // namespace
