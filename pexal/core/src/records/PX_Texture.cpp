#include "pexal/PX_Texture.h"

#include <cmath>
#include <mutex>

namespace {

// Guards the image caches of all textures: renderers on several threads may
// ask one texture for its image at once, and the first asks build it.
std::recursive_mutex& image_cache_mutex() {
    static std::recursive_mutex m;
    return m;
}

// trunc(channel x 255.99) kept to its 8 bits; NaN and magnitudes beyond any
// integer give 0.
uint32_t channel_byte(float value) {
    float const scaled = value * 255.99f;
    if (!(std::fabs(scaled) < 9.0e18f)) return 0;
    return static_cast<uint32_t>(static_cast<long long>(scaled)) & 0xFFu;
}

}  // namespace

PX_Texture_Data::PX_Texture_Data(PX_Texture_Data const& source)
    : PX_Counted(source),
      tiling_u(source.tiling_u),
      tiling_v(source.tiling_v),
      tiling_w(source.tiling_w),
      decal(source.decal),
      modulate(source.modulate),
      image_cache(source.image_cache) {}

PX_Texture_Data::~PX_Texture_Data() { delete cached_data; }

float PX_Texture_Data::tile_value(float t, PX_Tiling_Mode mode) const {
    switch (mode) {
        case PX_TILING_CLAMP:
            if (t > 1.0f) return 1.0f;
            if (t < 0.0f) return 0.0f;
            return t;
        case PX_TILING_REPEAT: {
            if (t == 0.0f) return t;
            float const f = t - std::trunc(t);
            return f <= 0.0f ? f + 1.0f : f;
        }
        case PX_TILING_MIRROR: {
            float const a = std::fabs(t);
            // Floats this large are even whole numbers: no fraction, even parity.
            if (!(a < 9.0e18f)) return std::isnan(a) ? a : 0.0f;
            auto const i = static_cast<long long>(std::trunc(a));
            float const f = a - static_cast<float>(i);
            return (i & 1) != 0 ? 1.0f - f : f;
        }
        default:
            return t;
    }
}

PX_Parameter PX_Texture_Data::tile_parameter(PX_Parameter const& p) const {
    return PX_Parameter{tile_value(p.u, tiling_u), 1.0f - tile_value(p.v, tiling_v), tile_value(p.w, tiling_w)};
}

float PX_Texture_Data::map_value(PX_RGBA const& c, PX_Channel_Mapping mapping) const {
    switch (mapping) {
        case PX_CHANNEL_ONE: return 1.0f;
        case PX_CHANNEL_RED: return c.red;
        case PX_CHANNEL_GREEN: return c.green;
        case PX_CHANNEL_BLUE: return c.blue;
        case PX_CHANNEL_ALPHA: return c.alpha;
        case PX_CHANNEL_LUMINANCE: return 0.3f * c.red + 0.5f * c.green + 0.2f * c.blue;
        default: return 0.0f;
    }
}

PX_Shared_Image PX_Texture_Data::image(int width, int height) const {
    // A size that cannot be an image is refused without touching the cache.
    if (width < 0 || height < 0) return PX_Shared_Image();
    std::lock_guard<std::recursive_mutex> const lock(image_cache_mutex());
    PX_Shared_Image const base = base_image();
    // An image cache that holds no pixels (its allocation failed) does not
    // stand for a size.
    PX_Image_Data const* cache = image_cache && !image_cache->empty() ? image_cache.get() : nullptr;
    PX_Image_Data const* source = base.data();
    if (width == 0) width = cache != nullptr ? cache->width : source != nullptr ? source->width : 64;
    if (height == 0) height = cache != nullptr ? cache->height : source != nullptr ? source->height : width;

    if (source == nullptr) return PX_Shared_Image(image_cache.get());
    if (cache != nullptr && cache->width == width && cache->height == height) return PX_Shared_Image(image_cache.get());

    image_cache = new PX_Image_Data(width, height, PX_Image_Format(PX_IMAGE_RGB32), 0, nullptr, false);
    PX_Image_Data* baked = image_cache.get();
    if (!baked->empty() && baked->width > 0 && baked->height > 0) {
        float const du = 1.0f / static_cast<float>(baked->width);
        float const dv = 1.0f / static_cast<float>(baked->height);
        PX_Parameter parameter{0.5f * du, 1.0f - 0.5f * dv, 0.0f};
        for (int y = 0; y < baked->height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(baked->rows[y]);
            parameter.u = 0.5f * du;
            for (int x = 0; x < baked->width; ++x) {
                PX_RGBA const c = value(&parameter, 1, nullptr, nullptr, nullptr);
                row[x] = channel_byte(c.blue) | channel_byte(c.green) << 8 | channel_byte(c.red) << 16 |
                         channel_byte(c.alpha) << 24;
                parameter.u += du;
            }
            parameter.v -= dv;
        }
    }
    if (!source->base_image_modified()) image_cache.writeable()->set_image_filename(source->file_name);
    return PX_Shared_Image(image_cache.get());
}

void PX_Texture_Data::set_cached_data(PX_Cached_Data const* data) { cached_data = const_cast<PX_Cached_Data*>(data); }

void PX_Texture_Data::invalidate_cached_data() {
    delete cached_data;
    cached_data = nullptr;
}

void PX_Texture::set_tiling_modes(PX_Tiling_Mode u, PX_Tiling_Mode v, PX_Tiling_Mode w) {
    PX_Texture_Data const* body = m_body.get();
    if (body == nullptr) return;
    if (u == PX_TILING_KEEP) u = body->tiling_u;
    if (v == PX_TILING_KEEP) v = body->tiling_v;
    if (w == PX_TILING_KEEP) w = body->tiling_w;
    if (u == body->tiling_u && v == body->tiling_v && w == body->tiling_w) return;
    PX_Texture_Data* writable = m_body.writeable();
    writable->tiling_u = u;
    writable->tiling_v = v;
    writable->tiling_w = w;
}
