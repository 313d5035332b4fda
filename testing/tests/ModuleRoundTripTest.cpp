#include <dlfcn.h>

#include <gtest/gtest.h>

#include "testing/Paths.h"
#include "testing/TempDir.h"

namespace {

using NextFn = int (*)(int);

TEST(ModuleRoundTrip, LoadsCallsAndUnloads) {
    const auto path = cgtest::libDir() / "cg_probe_module.so";
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto next = reinterpret_cast<NextFn>(dlsym(h, "cg_probe_next"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next(2), 2);
    EXPECT_EQ(next(3), 5);  // state persists while loaded

    // A second open of the same file shares the image and its state.
    void* h2 = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_EQ(h, h2);
    EXPECT_EQ(reinterpret_cast<NextFn>(dlsym(h2, "cg_probe_next"))(1), 6);
    EXPECT_EQ(dlclose(h2), 0);
    EXPECT_EQ(dlclose(h), 0);
}

TEST(ModuleRoundTrip, MissingSymbolAndBadFilesFail) {
    const auto path = cgtest::libDir() / "cg_probe_module.so";
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(dlsym(h, "no_such_entry"), nullptr);
    dlclose(h);

    cgtest::TempDir dir;
    const auto notElf = dir.write("fake.so", "this is not an ELF file");
    EXPECT_EQ(dlopen(notElf.c_str(), RTLD_NOW), nullptr);
    EXPECT_EQ(dlopen((dir.path() / "absent.so").c_str(), RTLD_NOW), nullptr);
}

}  // namespace
