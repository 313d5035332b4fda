// The plug-in as the device system loads it: by file name through the object
// model's plug-in loader, registering one handler that is its own clone.

#include <gtest/gtest.h>

#include <filesystem>

#include "FileHandlerTestSupport.h"
#include "vrx/devices/IFileHandler.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/PluginHandler.h"
#include "vrx/objects/PluginNames.h"

using namespace fileiotest;
using VRX::Devices::IFileHandler;
using namespace VRX::Objects;
namespace fs = std::filesystem;

TEST(FileHandlerPlugin, LoadsRegistersOneHandlerAndShutsDown)
{
    UseUtf8Locale();
    void* module = PluginHandler::AttachPlugin(Intern(L"libvrxfileio.so"));
    ASSERT_NE(module, nullptr);
    auto initialize = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(module, "VRXInitialize"));
    auto shutdown = reinterpret_cast<VRXPluginEntry>(PluginHandler::GetProcAddress(module, "VRXShutdown"));
    ASSERT_TRUE(initialize && shutdown);
    EXPECT_NE(PluginHandler::GetProcAddress(module, "gVersionCheck"), nullptr);

    ASSERT_TRUE(initialize());
    ClassFactory* factory = ObjModel::Factory();
    ASSERT_TRUE(factory->Contains(VRX::PluginNames::FileHandler()));
    const int count = factory->Count();
    EXPECT_TRUE(initialize());  // a second start registers nothing new
    EXPECT_EQ(factory->Count(), count);

    IClone* first = factory->Create(L"FileHandler");
    IClone* second = factory->Create(L"FileHandler");
    EXPECT_EQ(first, second);  // the prototype is the handler
    auto* handler = dynamic_cast<IFileHandler*>(first);
    ASSERT_NE(handler, nullptr);

    // The handler at work: a temporary file inside its own folder, gone at Clear.
    KString name;
    ASSERT_TRUE(handler->TempFileName(name));
    handler->RegisterTempFile(name);
    Owned folder(handler->GetActivatedTempDir());
    EXPECT_TRUE(fs::exists(Narrow(name.ToChars())));
    handler->Clear();
    EXPECT_FALSE(fs::exists(Narrow(name.ToChars())));
    EXPECT_FALSE(fs::exists(Text(folder)));

    EXPECT_TRUE(shutdown());
    EXPECT_FALSE(factory->Contains(VRX::PluginNames::FileHandler()));
    EXPECT_FALSE(shutdown());
    EXPECT_TRUE(PluginHandler::FreePlugin(module));
}
