#include "glslopt/glslopt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Header in front of every block: the tree of parents and children.
struct alignas(std::max_align_t) Header {
    Header* parent;
    Header* child;
    Header* prev;
    Header* next;
    size_t size;
};

Header* HeaderOf(const void* block) {
    return block ? reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(Header))
                 : nullptr;
}
void* BlockOf(Header* h) { return reinterpret_cast<char*>(h) + sizeof(Header); }

void Unlink(Header* h) {
    if (h->prev) {
        h->prev->next = h->next;
    } else if (h->parent) {
        h->parent->child = h->next;
    }
    if (h->next) h->next->prev = h->prev;
    h->parent = h->prev = h->next = nullptr;
}

void Link(Header* parent, Header* h) {
    h->parent = parent;
    if (!parent) return;
    h->next = parent->child;
    if (h->next) h->next->prev = h;
    parent->child = h;
}

void FreeTree(Header* h) {
    // Children first, iteratively over siblings, recursively over depth.
    Header* c = h->child;
    while (c) {
        Header* n = c->next;
        FreeTree(c);
        c = n;
    }
    std::free(h);
}

bool Resize(char** dest, size_t size) {
    Header* h = HeaderOf(*dest);
    if (h->size >= size) return true;
    size_t grown = h->size * 2 > size ? h->size * 2 : size;
    Header* parent = h->parent;
    Header* prev = h->prev;
    Header* next = h->next;
    auto* moved = static_cast<Header*>(std::realloc(h, sizeof(Header) + grown));
    if (!moved) return false;
    std::memset(reinterpret_cast<char*>(BlockOf(moved)) + moved->size, 0, grown - moved->size);
    moved->size = grown;
    if (prev) {
        prev->next = moved;
    } else if (parent) {
        parent->child = moved;
    }
    if (next) next->prev = moved;
    for (Header* c = moved->child; c; c = c->next) c->parent = moved;
    *dest = static_cast<char*>(BlockOf(moved));
    return true;
}

}  // namespace

struct glslopt_ctx {
    int target;
    void* memory;
};

glslopt_ctx* glslopt_initialize(int target) {
    auto* ctx = new glslopt_ctx{target, ralloc_context(nullptr)};
    return ctx;
}

void glslopt_cleanup(glslopt_ctx* ctx) {
    if (!ctx) return;
    ralloc_free(ctx->memory);
    delete ctx;
}

void* glslopt_memory_context(glslopt_ctx* ctx) { return ctx ? ctx->memory : nullptr; }
int glslopt_target_of(const glslopt_ctx* ctx) { return ctx ? ctx->target : -1; }

void* ralloc_size(const void* parent, size_t size) {
    auto* h = static_cast<Header*>(std::calloc(1, sizeof(Header) + size));
    if (!h) return nullptr;
    h->size = size;
    Link(HeaderOf(parent), h);
    return BlockOf(h);
}

void* ralloc_context(const void* parent) { return ralloc_size(parent, 0); }

void ralloc_free(void* block) {
    if (!block) return;
    Header* h = HeaderOf(block);
    Unlink(h);
    FreeTree(h);
}

void ralloc_steal(const void* newParent, void* block) {
    if (!block) return;
    Header* h = HeaderOf(block);
    Unlink(h);
    Link(HeaderOf(newParent), h);
}

void* ralloc_parent(const void* block) {
    Header* h = HeaderOf(block);
    return h && h->parent ? BlockOf(h->parent) : nullptr;
}

char* ralloc_strndup(const void* parent, const char* text, size_t max) {
    if (!text) return nullptr;
    size_t n = strnlen(text, max);
    auto* copy = static_cast<char*>(ralloc_size(parent, n + 1));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

char* ralloc_strdup(const void* parent, const char* text) {
    return text ? ralloc_strndup(parent, text, std::strlen(text)) : nullptr;
}

bool ralloc_strncat(char** dest, const char* text, size_t count) {
    if (!dest || !*dest || !text) return false;
    size_t n = strnlen(text, count);
    size_t have = std::strlen(*dest);
    if (!Resize(dest, have + n + 1)) return false;
    std::memcpy(*dest + have, text, n);
    (*dest)[have + n] = '\0';
    return true;
}

bool ralloc_strcat(char** dest, const char* text) { return text && ralloc_strncat(dest, text, std::strlen(text)); }

char* ralloc_vasprintf(const void* parent, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return nullptr;
    auto* text = static_cast<char*>(ralloc_size(parent, size_t(n) + 1));
    if (text) std::vsnprintf(text, size_t(n) + 1, format, args);
    return text;
}

char* ralloc_asprintf(const void* parent, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = ralloc_vasprintf(parent, format, args);
    va_end(args);
    return text;
}

bool ralloc_vasprintf_rewrite_tail(char** dest, size_t* start, const char* format, va_list args) {
    if (!dest || !*dest || !start) return false;
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return false;
    if (!Resize(dest, *start + size_t(n) + 1)) return false;
    std::vsnprintf(*dest + *start, size_t(n) + 1, format, args);
    *start += size_t(n);
    return true;
}

bool ralloc_asprintf_rewrite_tail(char** dest, size_t* start, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = ralloc_vasprintf_rewrite_tail(dest, start, format, args);
    va_end(args);
    return ok;
}

bool ralloc_vasprintf_append(char** dest, const char* format, va_list args) {
    if (!dest || !*dest) return false;
    size_t start = std::strlen(*dest);
    return ralloc_vasprintf_rewrite_tail(dest, &start, format, args);
}

bool ralloc_asprintf_append(char** dest, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool ok = ralloc_vasprintf_append(dest, format, args);
    va_end(args);
    return ok;
}

struct hash_table {
    std::unordered_map<std::string, std::vector<void*>> entries;
};

hash_table* hash_table_ctor(unsigned bucketHint) {
    auto* t = new hash_table;
    if (bucketHint) t->entries.reserve(bucketHint);
    return t;
}

void hash_table_dtor(hash_table* table) { delete table; }

void* hash_table_find(hash_table* table, const char* key) {
    if (!table || !key) return nullptr;
    auto it = table->entries.find(key);
    return it == table->entries.end() || it->second.empty() ? nullptr : it->second.back();
}

void hash_table_insert(hash_table* table, void* data, const char* key) {
    if (table && key) table->entries[key].push_back(data);
}

void hash_table_remove(hash_table* table, const char* key) {
    if (!table || !key) return;
    auto it = table->entries.find(key);
    if (it == table->entries.end()) return;
    it->second.pop_back();
    if (it->second.empty()) table->entries.erase(it);
}
