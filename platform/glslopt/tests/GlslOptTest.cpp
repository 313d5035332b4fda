#include <gtest/gtest.h>

#include <cstring>

#include "glslopt/glslopt.h"

TEST(RallocTest, BlocksAreZeroFilledAndFreedWithTheirParent) {
    void* root = ralloc_context(nullptr);
    auto* a = static_cast<unsigned char*>(ralloc_size(root, 64));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(a[i], 0);
    char* s = ralloc_strdup(a, "child of a");
    EXPECT_EQ(ralloc_parent(s), a);
    EXPECT_EQ(ralloc_parent(a), root);
    ralloc_free(root);  // frees a and s (checked by the address sanitizer)
}

TEST(RallocTest, StealMovesABlockToAnotherParent) {
    void* one = ralloc_context(nullptr);
    void* two = ralloc_context(nullptr);
    char* s = ralloc_strdup(one, "moving");
    ralloc_steal(two, s);
    EXPECT_EQ(ralloc_parent(s), two);
    ralloc_free(one);
    EXPECT_STREQ(s, "moving");  // still alive under two
    ralloc_free(two);
}

TEST(RallocTest, TextsGrowInPlaceOfTheirParent) {
    void* root = ralloc_context(nullptr);
    char* s = ralloc_strdup(root, "ab");
    char* child = ralloc_strdup(s, "kid");
    ASSERT_TRUE(ralloc_strcat(&s, "cd"));
    ASSERT_TRUE(ralloc_strncat(&s, "efgh", 2));
    ASSERT_TRUE(ralloc_asprintf_append(&s, "%d", 42));
    EXPECT_STREQ(s, "abcdef42");
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(ralloc_asprintf_append(&s, "%c", 'x'));
    EXPECT_EQ(std::strlen(s), 208u);
    EXPECT_EQ(ralloc_parent(s), root);
    EXPECT_EQ(ralloc_parent(child), s);  // children follow a moved block
    size_t at = 2;
    ASSERT_TRUE(ralloc_asprintf_rewrite_tail(&s, &at, "%s", "ZZ"));
    EXPECT_STREQ(s, "abZZ");
    EXPECT_EQ(at, 4u);
    char* f = ralloc_asprintf(root, "%s-%i", "n", 7);
    EXPECT_STREQ(f, "n-7");
    ralloc_free(root);
}

TEST(GlslOptContextTest, ContextOwnsItsMemory) {
    glslopt_ctx* ctx = glslopt_initialize(0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(glslopt_target_of(ctx), 0);
    void* mem = glslopt_memory_context(ctx);
    ASSERT_NE(mem, nullptr);
    char* log = static_cast<char*>(ralloc_size(mem, 1));
    ASSERT_TRUE(ralloc_strcat(&log, "message"));
    glslopt_cleanup(ctx);  // releases log
}

TEST(HashTableTest, InsertHidesAndRemoveReveals) {
    hash_table* t = hash_table_ctor(0);
    int a = 1, b = 2;
    EXPECT_EQ(hash_table_find(t, "k"), nullptr);
    hash_table_insert(t, &a, "k");
    hash_table_insert(t, &b, "k");
    EXPECT_EQ(hash_table_find(t, "k"), &b);
    hash_table_remove(t, "k");
    EXPECT_EQ(hash_table_find(t, "k"), &a);
    hash_table_remove(t, "k");
    EXPECT_EQ(hash_table_find(t, "k"), nullptr);
    hash_table_remove(t, "k");  // nothing left: no effect
    hash_table_dtor(t);
}
