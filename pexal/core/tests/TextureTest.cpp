#include "pexal/PX_Texture.h"

#include <gtest/gtest.h>

namespace {

// A texture kind for the tests: a colour from the parameter, with an optional
// base image, counting its samples.
class Sampled_Texture : public PX_Texture_Data {
public:
    explicit Sampled_Texture(PX_Shared_Image base = PX_Shared_Image()) : base(base) {}
    Sampled_Texture* copy() const override { return new Sampled_Texture(*this); }
    PX_RGBA value(PX_Parameter const* p, int, PX_Point const*, PX_Vector const*, PX_Rendition const*) const override {
        ++samples;
        return PX_RGBA{p->u, p->v, 0.5f, 1.0f};
    }
    PX_Shared_Image base_image() const override { return base; }

    PX_Shared_Image base;
    mutable int samples = 0;

private:
    Sampled_Texture(Sampled_Texture const& source) : PX_Texture_Data(source), base(source.base) {}
};

TEST(TextureBase, TilingModes) {
    Sampled_Texture t;
    struct Case {
        int mode;
        float in, out;
    } const cases[] = {
        {PX_TILING_REPEAT, 1.25f, 0.25f}, {PX_TILING_REPEAT, -0.25f, 0.75f}, {PX_TILING_REPEAT, 2.0f, 1.0f},
        {PX_TILING_REPEAT, 0.0f, 0.0f},   {PX_TILING_MIRROR, 1.25f, 0.75f},  {PX_TILING_MIRROR, -0.25f, 0.25f},
        {PX_TILING_MIRROR, 2.25f, 0.25f}, {PX_TILING_MIRROR, 1e30f, 0.0f},   {PX_TILING_CLAMP, 1.5f, 1.0f},
        {PX_TILING_CLAMP, -0.5f, 0.0f},   {PX_TILING_CLAMP, 0.3f, 0.3f},     {0, 7.5f, 7.5f},
        {9, -3.0f, -3.0f},
    };
    for (auto const& c : cases) EXPECT_FLOAT_EQ(t.tile_value(c.in, c.mode), c.out) << c.mode << " " << c.in;
    PX_Parameter const p = t.tile_parameter(PX_Parameter{0.25f, 0.25f, 0.0f});
    EXPECT_FLOAT_EQ(p.u, 0.25f);
    EXPECT_FLOAT_EQ(p.v, 0.75f);
    EXPECT_FLOAT_EQ(p.w, 0.0f);
}

TEST(TextureBase, ChannelMapping) {
    Sampled_Texture t;
    PX_RGBA const c{0.2f, 0.4f, 0.6f, 0.8f};
    EXPECT_NEAR(t.map_value(c, PX_CHANNEL_LUMINANCE), 0.38f, 1e-6f);
    EXPECT_EQ(t.map_value(c, 0), 0.0f);
    EXPECT_EQ(t.map_value(c, PX_CHANNEL_ONE), 1.0f);
    EXPECT_EQ(t.map_value(c, PX_CHANNEL_ALPHA), 0.8f);
    EXPECT_EQ(t.map_value(c, 17), 0.0f);
}

TEST(TextureBase, SetTilingModesCopiesOnWriteAndKeepsAxes) {
    PX_Texture tex(new Sampled_Texture);
    PX_Texture other = tex;
    PX_Texture_Data* before = tex.data();
    tex.set_tiling_modes(-1, -1, -1);  // nothing changes: still shared
    EXPECT_EQ(tex.data(), before);
    tex.set_tiling_modes(-1, PX_TILING_CLAMP, -1);
    EXPECT_NE(tex.data(), before);
    EXPECT_EQ(tex.data()->tiling_u, PX_TILING_REPEAT);
    EXPECT_EQ(tex.data()->tiling_v, PX_TILING_CLAMP);
    EXPECT_EQ(other.data()->tiling_v, PX_TILING_REPEAT);
}

TEST(TextureBase, ImageWithoutBaseIsTheCacheUnchanged) {
    Sampled_Texture procedural;
    PX_Shared_Image img = procedural.image(0, 0);
    EXPECT_TRUE(img.empty());
    EXPECT_EQ(procedural.samples, 0);
}

TEST(TextureBase, ImageBakesOnceAtTheBaseSize) {
    PX_Shared_Image base(256, 128, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false);
    base.data()->set_image_filename(PX_String(L"wood.png"));
    Sampled_Texture t(base);
    PX_Shared_Image baked = t.image(0, 0);
    ASSERT_FALSE(baked.empty());
    EXPECT_EQ(baked.data()->width, 256);
    EXPECT_EQ(baked.data()->height, 128);
    EXPECT_EQ(baked.data()->format.code, PX_IMAGE_RGB32);
    EXPECT_EQ(t.samples, 256 * 128);
    EXPECT_TRUE(baked.data()->file_name == L"wood.png");
    EXPECT_FALSE(baked.data()->base_image_modified());

    // First row samples the top of the texture; u and v come back as red and green.
    auto const* first = reinterpret_cast<uint32_t const*>(baked.data()->rows[0]);
    PX_RGB32 const top_left(first[0]);
    EXPECT_EQ(top_left.red(), static_cast<unsigned>(0.5f / 256 * 255.99f));
    EXPECT_EQ(top_left.green(), static_cast<unsigned>((1.0f - 0.5f / 128) * 255.99f));
    EXPECT_EQ(top_left.blue(), 127u);
    EXPECT_EQ(top_left.alpha(), 255u);

    PX_Shared_Image again = t.image(256, 128);
    EXPECT_EQ(again.data(), baked.data());
    EXPECT_EQ(t.samples, 256 * 128);

    PX_Shared_Image smaller = t.image(4, 0);  // height follows the cache
    EXPECT_EQ(smaller.data()->width, 4);
    EXPECT_EQ(smaller.data()->height, 128);
    EXPECT_EQ(baked.data()->width, 256);  // the earlier image stays valid

    int const samples = t.samples;
    PX_Shared_Image refused = t.image(-5, 3);  // an image that cannot exist: nothing sampled or cached
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(t.samples, samples);
    EXPECT_EQ(t.image(0, 0).data(), smaller.data());
}

TEST(TextureBase, CopyKeepsSettingsAndSharesTheCache) {
    PX_Shared_Image base(2, 2, PX_Image_Format(PX_IMAGE_GRAY8), 0, nullptr, false);
    Sampled_Texture t(base);
    t.decal = true;
    t.tiling_w = PX_TILING_MIRROR;
    t.image(0, 0);
    t.set_cached_data(new PX_Cached_Data);
    PX_Texture_Data* c = t.copy();
    EXPECT_TRUE(c->decal);
    EXPECT_EQ(c->tiling_w, PX_TILING_MIRROR);
    EXPECT_EQ(c->image_cache.get(), t.image_cache.get());
    EXPECT_EQ(c->cached_data, nullptr);
    delete c;
}

}  // namespace
