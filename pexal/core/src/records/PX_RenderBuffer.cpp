#include "pexal/PX_RenderBuffer.h"

namespace {

void replace_cache(PX_Cached_Data*& slot, PX_Cached_Data const* data) {
    if (data == slot) return;
    delete slot;
    slot = const_cast<PX_Cached_Data*>(data);
}

}  // namespace

PX_RenderBuffer_Data::~PX_RenderBuffer_Data() { delete cached_data; }

void PX_RenderBuffer_Data::set_cached_data(PX_Cached_Data const* data) { replace_cache(cached_data, data); }

PX_RenderBuffer_Data* PX_RenderBuffer_Data::copy() const {
    auto* c = new PX_RenderBuffer_Data;
    c->vertex_count = vertex_count;
    c->word_2 = word_2;
    c->index_count = index_count;
    c->word_4 = word_4;
    c->vertices = vertices;
    c->indices = indices;
    c->primitive = primitive;
    c->vertex_format = vertex_format;
    c->short_indices = short_indices;
    return c;
}
