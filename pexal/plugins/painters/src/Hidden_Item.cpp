// Hidden items: building, the depth tree, flattening, drawing one item
// through the renderer below, copying and freeing.
#include "painters/Hidden_Item.h"

#include "painters/Painter.h"

#include "plugins/Chain.h"

#include "pexal/PX_Font_Engine.h"
#include "pexal/PX_Globals.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

// Picks the coin of the depth tree's rotations; the same sequence on one thread.
std::atomic<uint32_t> coin_counter{0};

template <class T>
T* copy_array(T const* from, int n)
{
    if (from == nullptr || n <= 0)
        return nullptr;
    T* const to = new T[n];
    std::copy(from, from + n, to);
    return to;
}

}  // namespace

Interpolated_Info::Interpolated_Info(Interpolated_Info const& o, int vertices)
    : colors(copy_array(o.colors, (o.flags & Hidden_Colors) ? vertices : 1)),
      normals(copy_array(o.normals, vertices)),
      parameters(copy_array(o.parameters, vertices * o.width)),
      ws(copy_array(o.ws, vertices)),
      positions(copy_array(o.positions, vertices)),
      width(o.width),
      flags(o.flags)
{
}

Interpolated_Info::~Interpolated_Info()
{
    delete[] colors;
    delete[] normals;
    delete[] parameters;
    delete[] ws;
    delete[] positions;
}

Hidden_Text::~Hidden_Text()
{
    delete[] narrow;
    delete[] wide;
}

Hidden_Item::Hidden_Item(PX_Rendition const& r, int item_kind, int point_count)
    : rendition(r), points(nullptr), count(point_count > 0 ? point_count : 0), kind(item_kind)
{
    if (count > 3)
        points = new PX_Point[count];
    else if (count > 0)
        points = m_inline_points;
}

Hidden_Item::~Hidden_Item()
{
    delete info;
    delete image;
    delete text;
    if (points != m_inline_points)
        delete[] points;
}

void Hidden_Item::figure_bounding_box()
{
    if (count <= 0)
        return;
    x_min = x_max = points[0].x;
    y_min = y_max = points[0].y;
    z_min = z_max = points[0].z;
    for (int i = 1; i < count; ++i) {
        x_min = std::min(x_min, points[i].x);
        x_max = std::max(x_max, points[i].x);
        y_min = std::min(y_min, points[i].y);
        y_max = std::max(y_max, points[i].y);
        z_min = std::min(z_min, points[i].z);
        z_max = std::max(z_max, points[i].z);
    }
}

void bias_z(Hidden_Item* item, bool apply)
{
    float v = static_cast<float>(item->rendition.face().face_displacement);
    if (v == 0)
        return;
    if (!apply)
        v = -v;
    item->z_min += v;
    item->z_max += v;
    int const n = item->kind == Hidden_Item::Triangle ? 3 : item->kind == Hidden_Item::Line ? 2 : 1;
    for (int i = 0; i < std::min(n, item->count); ++i)
        item->points[i].z += v;
    item->plane.d -= item->plane.c * v;
}

// ---- Building items -----------------------------------------------------------

PX_Plane hidden_triangle_plane(PX_Point const p[3])
{
    PX_Vector n{(p[1].y - p[0].y) * (p[2].z - p[1].z) - (p[1].z - p[0].z) * (p[2].y - p[1].y),
                (p[1].z - p[0].z) * (p[2].x - p[1].x) - (p[1].x - p[0].x) * (p[2].z - p[1].z),
                (p[1].x - p[0].x) * (p[2].y - p[1].y) - (p[1].y - p[0].y) * (p[2].x - p[1].x)};
    n.normalize();
    if (n.z < 0)
        n = PX_Vector{-n.x, -n.y, -n.z};
    return PX_Plane{n.x, n.y, n.z, -(n.x * p[0].x + n.y * p[0].y + n.z * p[0].z)};
}

void store_generic_triangle(Painter* painter, PX_Rendition const& r, PX_Point const p[3], Interpolated_Info* info)
{
    Hidden_Item* const item = new Hidden_Item(r, Hidden_Item::Triangle, 3);
    item->info = info;
    std::copy(p, p + 3, item->points);
    item->plane = hidden_triangle_plane(p);
    item->figure_bounding_box();
    painter->insert(item);
}

void store_generic_line(Painter* painter, PX_Rendition const& r, PX_Point const p[2], Interpolated_Info* info)
{
    Hidden_Item* const item = new Hidden_Item(r, Hidden_Item::Line, 2);
    item->info = info;
    std::copy(p, p + 2, item->points);
    item->plane = PX_Plane{0, 0, 1, 0};
    item->figure_bounding_box();
    painter->insert(item);
}

void store_generic_marker(Painter* painter, PX_Rendition const& r, PX_Point const& p)
{
    Hidden_Item* const item = new Hidden_Item(r, Hidden_Item::Marker, 0);
    float const s = static_cast<float>(r.marker().marker_size);
    item->x_min = p.x - s;
    item->x_max = p.x + s;
    item->y_min = p.y - s;
    item->y_max = p.y + s;
    item->z_min = item->z_max = p.z;
    item->plane = PX_Plane{0, 0, 1, -p.z};
    painter->insert(item);
}

void store_generic_image(Painter* painter, PX_Rendition const& r, PX_Point const& start, PX_Point const& end,
                         PX_Shared_Image const& image)
{
    Hidden_Item* const item = new Hidden_Item(r, Hidden_Item::Image, 0);
    item->image = new PX_Shared_Image(image);
    item->x_min = start.x;
    item->x_max = end.x;
    item->y_min = end.y;
    item->y_max = start.y;
    item->z_min = item->z_max = start.z;
    item->plane = PX_Plane{0, 0, 1, -start.z};
    painter->insert(item);
}

void store_generic_text(Painter* painter, PX_Rendition const& r, PX_Point const& position, char const* narrow,
                        wchar_t const* wide, int count)
{
    if (count < -1 || (narrow == nullptr && wide == nullptr))
        return;
    if (count == -1)
        count = narrow != nullptr ? int(std::strlen(narrow)) : int(std::wcslen(wide));
    Hidden_Item* const item = new Hidden_Item(r, Hidden_Item::Text, 1);
    item->points[0] = position;
    item->text = new Hidden_Text;
    item->text->count = count;
    if (narrow != nullptr) {
        item->text->narrow = new char[count + 1];
        std::memcpy(item->text->narrow, narrow, size_t(count));
        item->text->narrow[count] = 0;
    } else {
        item->text->wide = new wchar_t[count > 0 ? count : 1];
        std::wmemcpy(item->text->wide, wide, size_t(count));
    }
    item->x_min = item->x_max = position.x;
    item->y_min = item->y_max = position.y;
    item->z_min = item->z_max = position.z;
    PX_Font const* const font = dynamic_cast<PX_Font const*>(r.text().font);
    if (font != nullptr && font->font_engine() != nullptr && count > 0) {
        PX_Point corners[4] = {};
        PX_DCI_Point const origin{0, 0, 0};
        bool const ok = narrow != nullptr
                            ? font->font_engine()->get_text_extent(r, origin, item->text->narrow, count, corners,
                                                                   false, nullptr)
                            : font->font_engine()->get_text_extent(r, origin, item->text->wide, count, corners,
                                                                   false, nullptr);
        if (ok && std::isfinite(corners[0].x) && std::isfinite(corners[0].y) && std::isfinite(corners[2].x) &&
            std::isfinite(corners[2].y)) {
            item->x_min = position.x - corners[0].x;
            item->x_max = position.x + corners[2].x;
            item->y_min = position.y - corners[0].y;
            item->y_max = position.y + corners[2].y;
        }
    }
    item->plane = PX_Plane{0, 0, 1, -position.z};
    painter->insert(item);
}

// ---- Depth tree -------------------------------------------------------------

void Painter::insert(Hidden_Item* item)
{
    if (item->kind == Hidden_Item::Triangle)
        bias_z(item, true);
    item->left = item->right = item->parent = nullptr;
    if (hidden_root == nullptr) {
        hidden_root = item;
        return;
    }
    Hidden_Item* node = hidden_root;
    bool went_right;
    for (;;) {
        went_right = item->z_max > node->z_max || (item->z_max == node->z_max && item->z_min > node->z_min);
        Hidden_Item* const child = went_right ? node->right : node->left;
        if (child == nullptr)
            break;
        node = child;
    }
    uint32_t const n = coin_counter.fetch_add(1, std::memory_order_relaxed);
    if (SHARED.random_floats[n & 1023u] < 0.5f) {
        (went_right ? node->right : node->left) = item;
        item->parent = node;
        return;
    }
    // The item takes the node's place; the node hangs on the item's other side.
    Hidden_Item* const up = node->parent;
    item->parent = up;
    if (up == nullptr)
        hidden_root = item;
    else
        (up->left == node ? up->left : up->right) = item;
    if (went_right)
        item->left = node;
    else
        item->right = node;
    node->parent = item;
}

Hidden_Item* Painter::linearize_tree()
{
    Hidden_Item* node = hidden_root;
    Hidden_Item* previous = nullptr;
    if (node == nullptr)
        return nullptr;
    while (node->left != nullptr)
        node = node->left;
    while (node != nullptr) {
        Hidden_Item* following;
        if (node->right != nullptr) {
            following = node->right;
            while (following->left != nullptr)
                following = following->left;
        } else {
            Hidden_Item* child = node;
            following = node->parent;
            while (following != nullptr && following->right == child) {
                child = following;
                following = following->parent;
            }
        }
        node->next = previous;
        previous = node;
        node = following;
    }
    for (Hidden_Item* i = previous; i != nullptr; i = i->next)
        i->left = i->right = i->parent = nullptr;
    hidden_root = nullptr;
    return previous;
}

// ---- Drawing and freeing ----------------------------------------------------

void Painter::draw_hidden_item(Hidden_Item* item)
{
    PX_Renderer_Data const& next = *below();
    PX_Rendition const* const r = &item->rendition;
    Interpolated_Info const* const info = item->info;
    switch (item->kind) {
    case Hidden_Item::Triangle:
    case Hidden_Item::Line: {
        bool const tri = item->kind == Hidden_Item::Triangle;
        int const n = tri ? 3 : 2;
        if (info == nullptr) {
            if (tri)
                PV_Call_Action<PX_Action::Draw_2D_Polytriangle>(next, r, n, item->points);
            else
                PV_Call_Action<PX_Action::Draw_2D_Polyline>(next, r, n, item->points);
        } else if (info->flags & Hidden_Parameters) {
            if (tri)
                PV_Call_Action<PX_Action::Draw_2D_Textured_Polytriangle>(next, r, n, item->points,
                                                                         info->colors, info->parameters,
                                                                         info->width, info->ws, info->normals);
            else
                PV_Call_Action<PX_Action::Draw_2D_Textured_Polyline>(next, r, n, item->points, info->colors,
                                                                     info->parameters, info->width, info->ws,
                                                                     info->normals);
        } else if (info->flags & Hidden_Normals) {
            if (tri)
                PV_Call_Action<PX_Action::Draw_2D_Phong_Polytriangle>(next, r, n, item->points, info->normals,
                                                                      info->colors, info->positions, info->ws);
            else
                PV_Call_Action<PX_Action::Draw_2D_Phong_Polyline>(next, r, n, item->points, info->normals,
                                                                  info->colors, info->positions, info->ws);
        } else if (info->flags == Hidden_Colors) {
            if (tri)
                PV_Call_Action<PX_Action::Draw_2D_Gouraud_Polytriangle>(next, r, n, item->points, info->colors);
            else
                PV_Call_Action<PX_Action::Draw_2D_Gouraud_Polyline>(next, r, n, item->points, info->colors);
        } else {
            if (tri)
                PV_Call_Action<PX_Action::Draw_2D_Colorized_Polytriangle>(next, r, n, item->points, info->colors,
                                                                          true);
            else
                PV_Call_Action<PX_Action::Draw_2D_Colorized_Polyline>(next, r, n, item->points, info->colors,
                                                                      true);
        }
        break;
    }
    case Hidden_Item::Marker: {
        PX_Point const at{(item->x_min + item->x_max) / 2, (item->y_min + item->y_max) / 2, item->z_min};
        PV_Call_Action<PX_Action::Draw_2D_Polymarker>(next, r, 1, &at);
        break;
    }
    case Hidden_Item::Image: {
        PX_Point const at{item->x_min, item->y_max, item->z_min};
        PV_Call_Action<PX_Action::Draw_2D_Image>(next, r, &at, item->image);
        break;
    }
    case Hidden_Item::Text:
        if (item->text->narrow != nullptr)
            PV_Call_Action<PX_Action::Draw_2D_Text>(next, r, item->points, item->text->narrow, item->text->count);
        else
            PV_Call_Action<PX_Action::Draw_2D_Text_Wide>(next, r, item->points, item->text->wide,
                                                         item->text->count);
        break;
    default:
        break;
    }
}

void free_hidden_list(Hidden_Item* head)
{
    delete_chain(head);
}

Hidden_Item* copy_hidden_item(Hidden_Item const* item)
{
    Hidden_Item* const copy = new Hidden_Item(item->rendition, item->kind, item->count);
    copy->x_min = item->x_min;
    copy->y_min = item->y_min;
    copy->z_min = item->z_min;
    copy->x_max = item->x_max;
    copy->y_max = item->y_max;
    copy->z_max = item->z_max;
    copy->plane = item->plane;
    std::copy(item->points, item->points + item->count, copy->points);
    if (item->info != nullptr)
        copy->info = new Interpolated_Info(*item->info, item->count);
    if (item->image != nullptr)
        copy->image = new PX_Shared_Image(*item->image);
    if (item->text != nullptr) {
        copy->text = new Hidden_Text;
        copy->text->count = item->text->count;
        if (item->text->narrow != nullptr) {
            copy->text->narrow = new char[item->text->count + 1];
            std::memcpy(copy->text->narrow, item->text->narrow, size_t(item->text->count) + 1);
        } else if (item->text->wide != nullptr) {
            copy->text->wide = new wchar_t[item->text->count > 0 ? item->text->count : 1];
            std::wmemcpy(copy->text->wide, item->text->wide, size_t(item->text->count));
        }
    }
    return copy;
}
