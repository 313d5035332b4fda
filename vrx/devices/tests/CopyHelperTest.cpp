// Parallel copy tasks and their matrix helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "vrx/devices/Utilities/CopyHelper.h"

namespace {

using VRX::Objects::ADevMatrix;
using namespace VRX::Utilities;

template <class Task>
void RunTask(const Task& task, int count, int grain = 1) {
    tbb::parallel_for(tbb::blocked_range<int>(0, count, grain), task, tbb::auto_partitioner());
}

TEST(CopyTasks, StridedCopyLeavesTheGapsAlone) {
    std::vector<float> source = {0, 1, 2, 3, 4, 5};
    std::vector<float> destination(16, -1.0f);
    RunTask(CopyDataTask(source.data(), destination.data(), 8, 3, 3), 2);
    const std::vector<float> expected = {0, 1, 2, -1, -1, -1, -1, -1, 3, 4, 5, -1, -1, -1, -1, -1};
    EXPECT_EQ(destination, expected);
    // A count of 0 and an empty range write nothing.
    std::vector<float> untouched(16, -1.0f);
    RunTask(CopyDataTask(source.data(), untouched.data(), 8, 3, 0), 2);
    RunTask(VRX::Devices::DataCopyTask(source.data(), untouched.data(), 8, 3, 3), 0);
    EXPECT_EQ(untouched, std::vector<float>(16, -1.0f));
}

TEST(CopyTasks, WordsPassBitForBit) {
    // A packed colour and a NaN pattern are moved as raw words.
    const std::uint32_t words[2] = {0xff8000ffu, 0x7fc00001u};
    float source[2], destination[2];
    std::memcpy(source, words, sizeof words);
    RunTask(CopyDataTask(source, destination, 1, 1, 1), 2);
    EXPECT_EQ(std::memcmp(source, destination, sizeof source), 0);
}

TEST(CopyTasks, TranslateAddsTheComponentByPositionModuloThree) {
    std::vector<float> source = {1, 1, 1, 1, 2, 2, 2, 2};
    std::vector<float> destination(8, 0.0f);
    RunTask(CopyTranslateDataTask(source.data(), destination.data(), 4, 4, 4, VRX::vec3<float>(10, 20, 30)), 2);
    const std::vector<float> expected = {11, 21, 31, 11, 12, 22, 32, 12};
    EXPECT_EQ(destination, expected);
}

TEST(CopyTasks, PositionsDivideByW) {
    ADevMatrix m;
    m(3, 0) = 1;  // translation x
    m(3, 3) = 2;  // w = 2 for every point
    float source[4] = {2, 4, 6, 9};
    float destination[4] = {0, 0, 0, 7};
    RunTask(CopyTransformPositionTask(source, destination, 0, 0, m, 1, 4, 4), 1);
    EXPECT_FLOAT_EQ(destination[0], 1.5f);
    EXPECT_FLOAT_EQ(destination[1], 2.0f);
    EXPECT_FLOAT_EQ(destination[2], 3.0f);
    EXPECT_EQ(destination[3], 7.0f);  // the fourth float is left alone
    ADevMatrix zero;
    zero(3, 3) = 0;  // w = 0: undivided
    zero(3, 1) = 5;
    RunTask(CopyTransformPositionTask(source, destination, 0, 0, zero, 1, 4, 4), 1);
    EXPECT_FLOAT_EQ(destination[0], 2.0f);
    EXPECT_FLOAT_EQ(destination[1], 9.0f);
}

TEST(CopyTasks, NormalsStayUnitAndTangentsScale) {
    ADevMatrix m = ADevMatrix::Scale(VRX::vec3<float>(3, 3, 3));
    m(3, 0) = 100;
    m(3, 1) = -7;
    float source[6] = {0, 0.6f, 0.8f, 1, 0, 0};
    float normals[6] = {}, tangents[6] = {};
    RunTask(CopyTransformNormalTask(source, normals, 0, 0, m, 2, 3, 3), 2);
    RunTask(CopyTransformTangentTask(source, tangents, 0, 0, m, 2, 3, 3), 2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(normals[i], source[i], 1e-6f) << i;
        EXPECT_NEAR(tangents[i], 3 * source[i], 1e-5f) << i;
    }
    // A rotation keeps normals perpendicular to transformed tangents.
    ADevMatrix r = ADevMatrix::Multiply(ADevMatrix::Rotation(2, 0.7f), ADevMatrix::Scale(VRX::vec3<float>(1, 4, 2)));
    float n[3] = {0, 0, 1}, t[3] = {1, 1, 0}, nOut[3], tOut[3];
    RunTask(CopyTransformNormalTask(n, nOut, 0, 0, r, 1, 3, 3), 1);
    RunTask(CopyTransformBiTangentTask(t, tOut, 0, 0, r, 1, 3, 3), 1);
    EXPECT_NEAR(nOut[0] * tOut[0] + nOut[1] * tOut[1] + nOut[2] * tOut[2], 0.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(nOut[0] * nOut[0] + nOut[1] * nOut[1] + nOut[2] * nOut[2]), 1.0f, 1e-6f);
}

TEST(CopyTasks, InverseTimesMatrixIsTheIdentity) {
    ADevMatrix m = ADevMatrix::Multiply(ADevMatrix::Rotation(0, 0.3f), ADevMatrix::Translation({1, 2, 3}));
    m(0, 3) = 0.25f;
    const VectorizedMatrix v = CopyHelper::ToVectorizedMatrix(m);
    const VectorizedMatrix inv = CopyHelper::InverseMatrix(&v);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += v.r[r].v[k] * inv.r[k].v[c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << c;
        }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&inv.r[1]) % 16, 0u);
}

TEST(CopyTasks, TranslationOnlyLooksAtTheFirstTwelveFloatsBitForBit) {
    ADevMatrix m;
    EXPECT_TRUE(CopyHelper::IsTranslationOnlyMatrix(&m));
    m(3, 0) = 5;
    m(3, 3) = 3;
    EXPECT_TRUE(CopyHelper::IsTranslationOnlyMatrix(&m));
    for (int i = 0; i < 12; ++i) {
        ADevMatrix d;
        d.m[i] = d.m[i] == 0.0f ? -0.0f : 0.5f;
        EXPECT_FALSE(CopyHelper::IsTranslationOnlyMatrix(&d)) << i;
    }
    EXPECT_FALSE(CopyHelper::IsTranslationOnlyMatrix(nullptr));
}

TEST(CopyTasks, ParallelRunsMatchTheSerialLoop) {
    const int n = 100000;
    std::vector<float> source(n * 5);
    for (int i = 0; i < n * 5; ++i) source[i] = static_cast<float>((i * 37) % 101) * 0.5f;
    ADevMatrix m = ADevMatrix::Multiply(ADevMatrix::Rotation(1, 1.1f), ADevMatrix::Translation({4, -2, 1}));
    std::vector<float> parallel(n * 8, 0.0f), serial(n * 8, 0.0f);
    CopyTransformPositionTask task(source.data() + 1, parallel.data() + 2, 1, 2, m, n, 5, 8);
    RunTask(task, n, 50000);
    CopyTransformPositionTask(source.data() + 1, serial.data() + 2, 1, 2, m, n, 5, 8)(tbb::blocked_range<int>(0, n));
    EXPECT_EQ(parallel, serial);
}

}  // namespace
