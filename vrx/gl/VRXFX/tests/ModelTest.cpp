#include <gtest/gtest.h>

#include "vrx/gl/VRXFX/Annotation.h"
#include "vrx/gl/VRXFX/Pass.h"
#include "vrx/gl/VRXFX/SamplerState.h"
#include "vrx/gl/VRXFX/Technique.h"
#include "vrx/gl/VRXFX/Uniform.h"
#include "vrx/gl/VRXFX/VRXEffect.h"

using namespace VRX::Devices::VRXFX;

TEST(VRXEffectTest, UniformsAreFoundByNameAndSemantic) {
    VRXEffect fx(nullptr);
    Uniform* a = fx.AddUniform("a", "WORLD", IUniform::kFloat4, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fx.AddUniform("a", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll), nullptr);
    Uniform* b = fx.AddUniform("b", "WORLD", IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    Uniform* c = fx.AddUniform("c", nullptr, IUniform::kFloat, nullptr, IUniform::kPrecisionNone, 0, kScopeAll);
    EXPECT_EQ(fx.FindUniform("a"), a);
    EXPECT_EQ(fx.FindBySemantic("WORLD"), b);
    EXPECT_EQ(fx.FindBySemantic("c"), c);
    EXPECT_EQ(fx.GetUniformAt(3), nullptr);
    EXPECT_EQ(a->Type(), IUniform::kFloat4);
}
