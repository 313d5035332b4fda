#include "GLTestSupport.h"

#include "vrx/gl/GLCoreProfile/DeviceCapsGL.h"

using namespace VRX::Devices;
using gltest::DeviceFixture;

TEST_F(DeviceFixture, CreatesAMainContextThatIsCurrent) {
    EXPECT_EQ(mDevice->GPUDevice(), mContext);
    EXPECT_NE(mContext->FrameBuffer(), nullptr);
    EXPECT_FALSE(mDevice->UsesSharedContexts());
    EXPECT_EQ(mDevice->ThreadContext(), mContext);
    EXPECT_EQ(GLContext::GetCurrentContext(), mContext);
    EXPECT_GE(mDevice->Caps().MaxVertexTextureCoordinates(), 8);
    EXPECT_EQ(gltest::DrainErrors(), static_cast<GLenum>(GL_NO_ERROR));
}
