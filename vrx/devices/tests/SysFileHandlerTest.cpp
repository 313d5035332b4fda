// The file handler as the device system hands it out: loaded from the
// file-handler plug-in on first use, the same object on every call, gone
// with the plug-in at shutdown and found again after a restart.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DevicesTestSupport.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/PluginNames.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;

std::string Narrowed(const KString& text) {
    std::string out;
    for (const wchar_t* c = text.ToChars(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

bool Registered() {
    return ObjModel::Factory() && ObjModel::Factory()->Contains(VRX::PluginNames::FileHandler());
}

using SysFileHandler = StartedSystem;

TEST_F(SysFileHandler, LoadedOnceKeptAndGoneAfterShutdown) {
    IFileHandler* handler = Sys::FileHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(Registered());
    EXPECT_EQ(Sys::FileHandler(), handler);
    EXPECT_EQ(Sys::mPluginHandleList->Count(), 1);  // the second call loads nothing

    // The handler's temporary folder is made through the system's handler.
    KString name;
    ASSERT_TRUE(handler->TempFileName(name));
    handler->RegisterTempFile(name);
    const std::string file = Narrowed(name);
    EXPECT_TRUE(fs::exists(file));

    ASSERT_EQ(Sys::Shutdown(), 0);
    // The plug-in deleted its handler (which removed its temporary files)
    // without being loaded again from the handler's destructor.
    EXPECT_FALSE(Registered());
    EXPECT_EQ(Sys::mPluginHandleList, nullptr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fs::path(file).parent_path()));

    // A restarted system loads the plug-in again.
    ASSERT_TRUE(Sys::Initialize());
    IFileHandler* again = Sys::FileHandler();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Sys::FileHandler(), again);
    KString other;
    EXPECT_TRUE(again->TempFileName(other));
}

TEST_F(SysFileHandler, HandlerRemovedBehindTheCacheIsNotAnsweredAgain) {
    IFileHandler* handler = Sys::FileHandler();
    ASSERT_NE(handler, nullptr);
    KString name;
    ASSERT_TRUE(handler->TempFileName(name));
    const std::string file = Narrowed(name);
    handler->RegisterTempFile(name);
    // The factory disposes of the prototype, as the plug-in's VRXShutdown does.
    ASSERT_TRUE(ObjModel::Factory()->RemoveObject(VRX::PluginNames::FileHandler()));
    EXPECT_FALSE(Registered());
    EXPECT_FALSE(fs::exists(file));

    IFileHandler* fresh = Sys::FileHandler();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Registered());
    KString other;
    EXPECT_TRUE(fresh->TempFileName(other));
    EXPECT_TRUE(fs::exists(Narrowed(other)));
}

}  // namespace
}  // namespace devtest
