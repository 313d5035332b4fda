#include "pexal/PX_Transform.h"

#include "pexal/PX_Rendition.h"
#include "rendition_support.h"

#include <algorithm>
#include <vector>

namespace {

PX_Int_Rectangle const No_Rectangle = {0, -1, 0, -1};

int clamp_into(int v, int low, int high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return v;
}

PX_Int_Rectangle clamp_rectangle(PX_Int_Rectangle const& r, PX_Int_Rectangle const& bounds)
{
    return {clamp_into(r.left, bounds.left, bounds.right), clamp_into(r.right, bounds.left, bounds.right),
            clamp_into(r.bottom, bounds.bottom, bounds.top), clamp_into(r.top, bounds.bottom, bounds.top)};
}

// Camera aspect (field height / width) in the body's precision; a zero width
// gives no finite ratio and counts as the square field.
double camera_aspect(PX_Camera const& camera)
{
    if (PX_Camera_Double_Data const* d = camera.double_data())
        return d->field.width != 0.0 ? d->field.height / d->field.width : 1.0;
    if (PX_Camera_Single_Data const* s = camera.single_data())
        return s->field.width != 0.0f ? static_cast<double>(s->field.height / s->field.width) : 1.0;
    return 1.0;
}

PX_Point_D camera_target(PX_Camera const& camera)
{
    if (PX_Camera_Double_Data const* d = camera.double_data())
        return d->target;
    if (PX_Camera_Single_Data const* s = camera.single_data())
        return {s->target.x, s->target.y, s->target.z};
    return {0.0, 0.0, 0.0};
}

float camera_wlimit(PX_Camera const& camera) { return camera.empty() ? 0.05f : camera.data()->wlimit; }
bool camera_stretched(PX_Camera const& camera) { return !camera.empty() && camera.data()->stretched; }
int camera_projection(PX_Camera const& camera) { return camera.empty() ? 0 : camera.data()->projection; }
uint32_t camera_serial(PX_Camera const& camera) { return camera.empty() ? 0u : camera.data()->serial_id(); }

}  // namespace

// ---- Transform record -------------------------------------------------------

PX_Transform_Data::PX_Transform_Data(PX_Renderer_Data const* r)
    : renderer(r),
      camera(),
      viewport(No_Rectangle),
      hard_clip(No_Rectangle),
      shift{0, 0},
      factors{1.0f, 1.0f},
      handedness(0),
      has_z_buffer(false),
      viewport_set(false),
      hard_complex_valid(false),
      scaled_wlimit(0.0),
      shifted_source_serial(0),
      shifted_source(nullptr)
{
    viewing_matrix = camera.viewing_matrix();
    projection_matrix = camera.projection_matrix();
    if (renderer != nullptr) {
        hard_clip = viewport = renderer_extent(renderer);
        has_z_buffer = renderer_buffer_depth(renderer) > 0;
        validate_world_to_device();
    }
}

PX_Transform_Data::~PX_Transform_Data() = default;

PX_Transform_Data* PX_Transform_Data::copy() const { return new PX_Transform_Data(*this); }

PX_Int_Rectangle PX_Transform_Data::renderer_extent(PX_Renderer_Data const* r)
{
    return r != nullptr ? PV_Renderer_Extent(r) : No_Rectangle;
}

int PX_Transform_Data::renderer_buffer_depth(PX_Renderer_Data const* r)
{
    return r != nullptr ? PV_Renderer_Buffer_Depth(r) : 0;
}

void PX_Transform_Data::validate_world_to_device()
{
    PX_Matrix chain;
    viewing_matrix.multiply(projection_matrix, chain);
    if (handedness == 1) {
        PX_Matrix mirror;
        mirror.allocate(PX_Precision{1}, true);
        mirror.scale(-1.0, 1.0, 1.0);
        PX_Matrix mirrored;
        chain.multiply(mirror, mirrored);
        chain = mirrored;
    }
    PX_Matrix const screen = screen_matrix();
    PX_Matrix device;
    chain.multiply(screen, device);
    world_to_device = device;
    validate_object_to_device();
}

void PX_Transform_Data::validate_object_to_device()
{
    PX_Matrix product;
    modelling_matrix.multiply(world_to_device, product);
    object_to_device = product;
    validate_scaled_wlimit();
}

void PX_Transform_Data::validate_scaled_wlimit()
{
    PX_Point_D target = camera_target(camera);
    float const wlimit = camera_wlimit(camera);
    if (!modelling_matrix.empty()) {
        PX_Matrix const adjoint = modelling_matrix.adjoin();
        PX_Point_D object{};
        if (PX_Matrix_Double_Data const* d = adjoint.double_body()) {
            d->transform(target, object, nullptr, 0.0f);
            target = object;
        } else if (PX_Matrix_Single_Data const* s = adjoint.single_body()) {
            s->transform(target, object, nullptr, 0.0f);
            target = object;
        }
    }
    double w = 1.0;
    if (PX_Matrix_Double_Data const* d = object_to_device.double_body())
        w = target.x * d->elements[0][3] + target.y * d->elements[1][3] + target.z * d->elements[2][3] +
            d->elements[3][3];
    else if (PX_Matrix_Single_Data const* s = object_to_device.single_body())
        w = target.x * static_cast<double>(s->elements[0][3]) + target.y * static_cast<double>(s->elements[1][3]) +
            target.z * static_cast<double>(s->elements[2][3]) + static_cast<double>(s->elements[3][3]);
    scaled_wlimit = static_cast<double>(wlimit) * w;
}

void PX_Transform_Data::validate_object_to_projected()
{
    PX_Matrix eye;
    modelling_matrix.multiply(viewing_matrix, eye);
    PX_Matrix projected;
    eye.multiply(projection_matrix, projected);
    object_to_projected = projected;
}

PX_Matrix PX_Transform_Data::screen_matrix()
{
    if (renderer == nullptr)
        return PX_Matrix();
    int const depth = renderer_buffer_depth(renderer);
    float zmax;
    if (depth > 31)
        zmax = 4294967296.0f;
    else if (depth <= 0)
        zmax = 0.0f;
    else
        zmax = static_cast<float>((int64_t{1} << depth) - 1);

    int64_t const w = int64_t{viewport.right} - viewport.left;
    int64_t const h = int64_t{viewport.top} - viewport.bottom;
    float const pixel_aspect = PV_Renderer_Pixel_Aspect(renderer);
    float const f = w == 0 ? 1.0f : static_cast<float>(h) / (pixel_aspect * static_cast<float>(w));
    double const g = camera_aspect(camera);

    float sx = static_cast<float>(w) * 0.5f;
    float sy = static_cast<float>(h) * 0.5f;
    if (!camera_stretched(camera)) {
        if (g >= f)
            sx = static_cast<float>(sx * f / g);
        else
            sy = static_cast<float>(sy * g / f);
    }
    float sz, tz;
    if (depth == 0) {
        sz = 10.0f * sy;
        tz = 0.0f;
    } else if (camera_projection(camera) != 0) {
        sz = tz = zmax * 0.5f;
    } else {
        sz = camera_wlimit(camera) * zmax;
        tz = zmax - sz;
    }
    PX_Matrix m;
    m.identity();
    m.scale(sx, sy, sz);
    m.translate(static_cast<float>(int64_t{viewport.left} + viewport.right) * 0.5f,
                static_cast<float>(int64_t{viewport.bottom} + viewport.top) * 0.5f, tz);
    screen_matrix_value = m;
    return m;
}

// ---- Shifted contour sets ---------------------------------------------------

PX_Contour_Set PV_Shift_Contour_Set(int dx, int dy, PX_Contour_Set const& s)
{
    PX_Contour_Set_Data const* const body = s.data();
    if (body == nullptr || (dx | dy) >= 0 || body->contour_count <= 0 || body->contour_lengths == nullptr ||
        (body->points == nullptr && body->points_d == nullptr))
        return s;
    int total = 0;
    for (int i = 0; i < body->contour_count; ++i)
        total += std::max(body->contour_lengths[i], 0);
    float const fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    if (body->points == nullptr && body->points_d != nullptr) {
        std::vector<PX_Point_D> shifted(static_cast<size_t>(total));
        for (int i = 0; i < total; ++i)
            shifted[i] = {body->points_d[i].x + dx, body->points_d[i].y + dy, body->points_d[i].z};
        return PX_Contour_Set(body->contour_count, body->contour_lengths, shifted.data(), true);
    }
    PX_Point stack_points[64];
    std::vector<PX_Point> heap_points;
    PX_Point* points = stack_points;
    if (total > 64) {
        heap_points.resize(static_cast<size_t>(total));
        points = heap_points.data();
    }
    for (int i = 0; i < total; ++i)
        points[i] = {body->points[i].x + fx, body->points[i].y + fy, body->points[i].z};
    return PX_Contour_Set(body->contour_count, body->contour_lengths, points, true);
}

// ---- Rendition modifiers of the transform record ----------------------------

void PX_Rendition::renew_renderer(PX_Renderer_Data const* r, bool in_place)
{
    if (r == nullptr)
        return;
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->renderer = r;
    PX_Int_Rectangle const extent = PX_Transform_Data::renderer_extent(r);
    t->hard_clip = extent;
    if (!t->viewport_set)
        t->viewport = extent;
    t->has_z_buffer = PX_Transform_Data::renderer_buffer_depth(r) > 0;
    t->validate_world_to_device();
    t->hard_complex_valid = false;
}

void PX_Rendition::set_viewport(PX_Int_Rectangle const& r, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->viewport = r;
    t->viewport_set = true;
    t->validate_world_to_device();
}

void PX_Rendition::set_camera(PX_Camera const& c, bool in_place)
{
    uint32_t const wanted = camera_serial(c);
    uint32_t const have = camera_serial(m_net->transform->camera);
    if (wanted == have)
        return;
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->camera = c;
    t->viewing_matrix = t->camera.viewing_matrix();
    t->projection_matrix = t->camera.projection_matrix();
    t->validate_world_to_device();
    t->object_to_projected.release();
}

void PX_Rendition::set_modelling_matrix(PX_Matrix const& m, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->modelling_matrix = m;
    t->validate_object_to_device();
    t->object_to_projected.release();
}

void PX_Rendition::set_handedness(PX_Handedness const& h, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->handedness = h;
    t->validate_world_to_device();
}

static void invalidate_hard_complex(PX_Transform_Data* t)
{
    t->hard_complex_clip = PX_Contour_Set();
    t->hard_complex_valid = false;
}

void PX_Rendition::set_hard_clip(PX_Int_Rectangle const& r, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->hard_clip = t->renderer != nullptr ? clamp_rectangle(r, PX_Transform_Data::renderer_extent(t->renderer)) : r;
    invalidate_hard_complex(t);
}

void PX_Rendition::set_hard_clip_unrestricted(PX_Int_Rectangle const& r, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->hard_clip = r;
    invalidate_hard_complex(t);
}

void PX_Rendition::restrict_hard_clip(PX_Int_Rectangle const& r, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->hard_clip = clamp_rectangle(t->hard_clip, r);
    invalidate_hard_complex(t);
}

void PX_Rendition::reset_hard_clip(bool in_place)
{
    if (renderer() == nullptr)
        return;
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->hard_clip = PX_Transform_Data::renderer_extent(t->renderer);
    invalidate_hard_complex(t);
}

static void invalidate_complex(PX_Transform_Data* t)
{
    t->hard_complex_valid = false;
    t->shifted_complex_clip = PX_Contour_Set();
    t->shifted_source = nullptr;
    t->shifted_source_serial = 0;
}

void PX_Rendition::set_complex_clip(PX_Contour_Set const& s, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->complex_clip = s;
    invalidate_complex(t);
}

void PX_Rendition::set_complex_clip(void*, bool in_place)
{
    PX_Transform_Data* const t = writeable_transform(in_place);
    t->complex_clip = PX_Contour_Set();
    invalidate_complex(t);
}

// ---- Cache queries ----------------------------------------------------------

PX_Contour_Set const& PX_Rendition::shifted_complex_clip() const
{
    PX_Transform_Data* const t = m_net->transform.get();
    PX_Contour_Set_Data const* const source = t->complex_clip.data();
    uint32_t const source_serial = source != nullptr ? source->serial_id() : 0u;
    PX_Int_XY const origin{t->viewport.left, t->viewport.bottom};
    if (t->shifted_source == source && t->shifted_source_serial == source_serial && t->shift == origin &&
        (source == nullptr || !t->shifted_complex_clip.empty()))
        return t->shifted_complex_clip;
    t->shifted_complex_clip = PV_Shift_Contour_Set(origin.x, origin.y, t->complex_clip);
    t->shift = origin;
    t->shifted_source = source;
    t->shifted_source_serial = source_serial;
    return t->shifted_complex_clip;
}

void PX_Rendition::validate_hard_complex_clip() const
{
    PX_Net_Data* const net = m_net.get();
    PX_Transform_Data* const t = net->transform.get();
    net->renew_serial_id();
    t->renew_serial_id();
    PX_Int_Rectangle const& r = t->hard_clip;
    // An inverted rectangle encloses nothing: the region is empty.
    if (r.left > r.right || r.bottom > r.top) {
        t->hard_complex_clip = PX_Contour_Set();
        t->hard_complex_valid = true;
        return;
    }
    float const left = static_cast<float>(r.left), right = static_cast<float>(r.right);
    float const bottom = static_cast<float>(r.bottom), top = static_cast<float>(r.top);
    PX_Point const corners[4] = {{left, bottom, 0.0f}, {left, top, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
    PX_Contour_Set rectangle(4, corners, true);
    rectangle.writeable(false)->force_projection(PX_Vector{0.0f, 0.0f, 1.0f});
    if (!t->complex_clip.empty())
        rectangle = rectangle.area_intersection(t->complex_clip);
    t->hard_complex_clip = rectangle;
    t->hard_complex_valid = true;
}

PX_Matrix const& PX_Rendition::object_to_projected() const
{
    PX_Net_Data* const net = m_net.get();
    PX_Transform_Data* const t = net->transform.get();
    if (t->object_to_projected.empty()) {
        net->renew_serial_id();
        t->renew_serial_id();
        t->validate_object_to_projected();
    }
    return t->object_to_projected;
}
