#pragma once
// The GLSL optimizer kit as the effect language sees it: a context per effect
// with a memory context under which every text of the effect is allocated,
// the hierarchical allocator ralloc and a string-keyed hash table.
//
// ralloc: every block is zero-filled and chained to a parent; freeing a block
// frees every block below it; ralloc_steal moves a block to another parent.
// A null parent makes a root block.

#include <cstdarg>
#include <cstddef>

enum glslopt_target { kGlslTargetOpenGL = 0, kGlslTargetOpenGLES20 = 1, kGlslTargetOpenGLES30 = 2 };

struct glslopt_ctx;

// A kit context for the target (0 desktop OpenGL); release with glslopt_cleanup,
// which frees everything allocated under its memory context.
glslopt_ctx* glslopt_initialize(int target);
void glslopt_cleanup(glslopt_ctx* ctx);
// The root memory context of a kit context.
void* glslopt_memory_context(glslopt_ctx* ctx);
int glslopt_target_of(const glslopt_ctx* ctx);

void* ralloc_context(const void* parent);
void* ralloc_size(const void* parent, size_t size);
void ralloc_free(void* block);
void ralloc_steal(const void* newParent, void* block);
// The parent of a block, null for a root.
void* ralloc_parent(const void* block);
char* ralloc_strdup(const void* parent, const char* text);
char* ralloc_strndup(const void* parent, const char* text, size_t max);
// Appends to *dest (a ralloc'ed text, or null: a new root-less text under
// no parent is never made; *dest must not be null). False when out of memory.
bool ralloc_strcat(char** dest, const char* text);
bool ralloc_strncat(char** dest, const char* text, size_t count);
char* ralloc_asprintf(const void* parent, const char* format, ...) __attribute__((format(printf, 2, 3)));
char* ralloc_vasprintf(const void* parent, const char* format, va_list args);
bool ralloc_asprintf_append(char** dest, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool ralloc_vasprintf_append(char** dest, const char* format, va_list args);
// Writes the formatted text at offset *start of *dest, growing it as needed,
// and advances *start past what was written (the text ends there).
bool ralloc_asprintf_rewrite_tail(char** dest, size_t* start, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool ralloc_vasprintf_rewrite_tail(char** dest, size_t* start, const char* format, va_list args);

// String-keyed hash table. An insert hides an older entry of the same key; a
// remove takes the newest entry away and reveals the one below it.
struct hash_table;
hash_table* hash_table_ctor(unsigned bucketHint);
void hash_table_dtor(hash_table* table);
void* hash_table_find(hash_table* table, const char* key);
void hash_table_insert(hash_table* table, void* data, const char* key);
void hash_table_remove(hash_table* table, const char* key);
