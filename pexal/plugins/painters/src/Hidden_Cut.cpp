// Cutting hidden items by planes: every piece lies strictly on one side of
// the cutting plane, and the vertex attributes are carried to the crossings.
#include "painters/Hidden_Item.h"

#include <cmath>

namespace {

float distance(PX_Plane const* p, float x, float y, float z) { return p->a * x + p->b * y + p->c * z + p->d; }

// Links a new item directly after item in the sort ring.
void link_after(Hidden_Item* item, Hidden_Item* piece)
{
    piece->next = item->next;
    piece->prev = item;
    if (item->next != nullptr)
        item->next->prev = piece;
    item->next = piece;
}

// Drops the sort marks of an item that is rewritten in place.
void drop_marks(Hidden_Item* item)
{
    if (item->follows != nullptr) {
        --item->follows->followers;
        item->follows = nullptr;
    }
    if (item->followers != 0)
        remove_followers(item, item->next);
}

// Writes the vertices' attributes into a record of the item's flags and width.
void write_attributes(Interpolated_Info* info, Expanded_Point const* const* v, int n, bool fresh)
{
    uint16_t const flags = info->flags;
    if (flags & Hidden_Colors) {
        if (fresh)
            info->colors = new PX_RGB32[n];
        for (int i = 0; i < n; ++i)
            info->colors[i] = v[i]->color;
    }
    if (flags & Hidden_Normals) {
        if (fresh)
            info->normals = new PX_Vector[n];
        for (int i = 0; i < n; ++i)
            info->normals[i] = PX_Vector{v[i]->normal[0], v[i]->normal[1], v[i]->normal[2]};
    }
    if (flags & Hidden_Parameters) {
        int const width = info->width;
        if (fresh)
            info->parameters = new PX_Parameter[n * width];
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < width; ++k)
                info->parameters[i * width + k] =
                    v[i]->parameters != nullptr ? v[i]->parameters[k] : PX_Parameter{0, 0, 0};
    }
    if (flags & Hidden_Ws) {
        if (fresh)
            info->ws = new float[n];
        for (int i = 0; i < n; ++i)
            info->ws[i] = v[i]->w;
    }
}

void store_piece(Hidden_Item* item, bool in_place, Expanded_Point const* const* v, int n)
{
    Hidden_Item* target = item;
    if (in_place) {
        drop_marks(item);
        if (item->info != nullptr)
            write_attributes(item->info, v, n, false);
    } else {
        target = new Hidden_Item(item->rendition, n == 3 ? Hidden_Item::Triangle : Hidden_Item::Line, n);
        target->plane = item->plane;
        if (item->info != nullptr) {
            Interpolated_Info* const info = new Interpolated_Info;
            info->flags = item->info->flags;
            info->width = item->info->width;
            if ((info->flags & Hidden_Single_Color) && item->info->colors != nullptr && !(info->flags & Hidden_Colors))
                info->colors = new PX_RGB32[1]{item->info->colors[0]};
            write_attributes(info, v, n, true);
            target->info = info;
        }
        link_after(item, target);
    }
    for (int i = 0; i < n; ++i)
        target->points[i] = PX_Point{v[i]->x, v[i]->y, v[i]->z};
    target->count = n;
    target->figure_bounding_box();
}

}  // namespace

void expand_point(Hidden_Item const* item, int index, Expanded_Point* out)
{
    PX_Point const& p = item->points[index];
    out->x = p.x;
    out->y = p.y;
    out->z = p.z;
    out->color = PX_RGB32(0u);
    out->normal[0] = 0;
    out->normal[1] = 0;
    out->normal[2] = 1;
    delete[] out->parameters;
    out->parameters = nullptr;
    out->width = 1;
    out->w = 1;
    out->flags = 0;
    Interpolated_Info const* const info = item->info;
    if (info == nullptr)
        return;
    out->flags = info->flags;
    if ((info->flags & Hidden_Colors) && info->colors != nullptr)
        out->color = info->colors[index];
    if ((info->flags & Hidden_Normals) && info->normals != nullptr) {
        out->normal[0] = info->normals[index].x;
        out->normal[1] = info->normals[index].y;
        out->normal[2] = info->normals[index].z;
    }
    if ((info->flags & Hidden_Parameters) && info->parameters != nullptr) {
        out->width = info->width;
        out->parameters = new PX_Parameter[info->width];
        for (int k = 0; k < info->width; ++k)
            out->parameters[k] = info->parameters[index * info->width + k];
    }
    if ((info->flags & Hidden_Ws) && info->ws != nullptr)
        out->w = info->ws[index];
}

void interpolate_xpoint(PX_Rendition const& rendition, PX_Plane const* plane, Expanded_Point const* from,
                        Expanded_Point const* to, Expanded_Point* out)
{
    float const t_from = distance(plane, from->x, from->y, from->z);
    float const den = plane->a * (to->x - from->x) + plane->b * (to->y - from->y) + plane->c * (to->z - from->z);
    float s = den == 0 ? 0.5f : std::fmin(1.0f, std::fmax(0.0f, -t_from / den));
    if (!std::isfinite(s))
        s = 0.5f;
    for (int guard = 0;; ++guard) {
        out->x = from->x + (to->x - from->x) * s;
        out->y = from->y + (to->y - from->y) * s;
        out->z = from->z + (to->z - from->z) * s;
        if (distance(plane, out->x, out->y, out->z) * t_from >= 0 || guard > 20000) {
            if (guard > 20000) {  // never across the plane: fall back to the from side
                s = 0;
                out->x = from->x;
                out->y = from->y;
                out->z = from->z;
            }
            break;
        }
        s *= 0.999f;
    }
    out->flags = from->flags;
    out->width = from->width;
    out->color = PX_RGB32(0u);
    if (from->flags & Hidden_Colors) {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            float const a = float((from->color.value >> shift) & 0xFFu);
            float const b = float((to->color.value >> shift) & 0xFFu);
            value |= uint32_t(std::trunc((b - a) * s + a)) << shift;
        }
        out->color = PX_RGB32(value);
    }
    for (int k = 0; k < 3; ++k)
        out->normal[k] = (from->flags & Hidden_Normals) ? from->normal[k] + (to->normal[k] - from->normal[k]) * s
                                                        : (k == 2 ? 1.0f : 0.0f);
    delete[] out->parameters;
    out->parameters = nullptr;
    if ((from->flags & Hidden_Parameters) && from->parameters != nullptr && to->parameters != nullptr) {
        float e = s;
        if ((rendition.misc().parameter_flags & 1u) && (from->flags & Hidden_Ws) && from->w != 0) {
            float const r = to->w / from->w;
            float const d = (1 - r) * s + r;
            if (d != 0)
                e = s / d;
        }
        out->parameters = new PX_Parameter[from->width];
        for (int k = 0; k < from->width; ++k) {
            PX_Parameter const& a = from->parameters[k];
            PX_Parameter const& b = to->parameters[k];
            out->parameters[k] = PX_Parameter{a.u + (b.u - a.u) * e, a.v + (b.v - a.v) * e, a.w + (b.w - a.w) * e};
        }
    }
    out->w = (from->flags & Hidden_Ws) ? from->w + (to->w - from->w) * s : 1.0f;
}

void store_hidden_triangle(Hidden_Item* item, bool in_place, Expanded_Point const& a, Expanded_Point const& b,
                           Expanded_Point const& c)
{
    Expanded_Point const* const v[3] = {&a, &b, &c};
    store_piece(item, in_place, v, 3);
}

void store_hidden_line(Hidden_Item* item, bool in_place, Expanded_Point const& a, Expanded_Point const& b)
{
    Expanded_Point const* const v[2] = {&a, &b};
    store_piece(item, in_place, v, 2);
}

bool cut_hidden_by_plane(Hidden_Item* item, PX_Plane const* plane)
{
    if (plane->a == 0 && plane->b == 0 && plane->c == 0 && plane->d == 0)
        return false;
    if (item->kind != Hidden_Item::Triangle && item->kind != Hidden_Item::Line)
        return false;
    int const n = item->kind == Hidden_Item::Triangle ? 3 : 2;
    if (item->count < n)
        return false;
    float t[3];
    int lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
        t[i] = distance(plane, item->points[i].x, item->points[i].y, item->points[i].z);
        if (!std::isfinite(t[i]))
            return false;
        if (t[i] < t[lo])
            lo = i;
        if (t[i] > t[hi])
            hi = i;
    }
    if (!(t[hi] >= 0.02f && t[lo] <= -0.02f))
        return false;
    PX_Rendition const& r = item->rendition;
    if (n == 2) {
        Expanded_Point e_min, e_max, x_min, x_max;
        expand_point(item, lo, &e_min);
        expand_point(item, hi, &e_max);
        interpolate_xpoint(r, plane, &e_min, &e_max, &x_min);
        interpolate_xpoint(r, plane, &e_max, &e_min, &x_max);
        store_hidden_line(item, false, e_min, x_min);
        store_hidden_line(item, true, x_max, e_max);
        return true;
    }
    int const mid = 3 - lo - hi;
    int const lone = t[mid] < 0 ? hi : lo;
    int const other = t[mid] < 0 ? lo : hi;
    Expanded_Point L, A, M, X1, X2, X3, X4;
    expand_point(item, lone, &L);
    expand_point(item, other, &A);
    expand_point(item, mid, &M);
    interpolate_xpoint(r, plane, &L, &A, &X1);
    interpolate_xpoint(r, plane, &A, &L, &X2);
    interpolate_xpoint(r, plane, &L, &M, &X3);
    interpolate_xpoint(r, plane, &M, &L, &X4);
    store_hidden_triangle(item, false, A, X2, M);
    if (t[lone] > 0) {
        store_hidden_triangle(item, false, M, X2, X4);
        store_hidden_triangle(item, true, X1, X3, L);
    } else {
        store_hidden_triangle(item, false, X1, X3, L);
        store_hidden_triangle(item, true, M, X2, X4);
    }
    return true;
}
