// The null device and renderer, loaded from the bundle as clients load them.
#include "pexal/PX_Bundle.h"
#include "pexal/PX_Renderer.h"
#include "pexal/PX_Rendition.h"
#include "pexal/PX_Shared_Image.h"

#include "testing/Recording_Renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

template <class F>
struct Caller;
template <class... A>
struct Caller<void (*)(PX_Renderer_Data const*, A...)> {
    // Calls the slot with value-initialised arguments (null pointers, zeros).
    template <int Slot>
    static void call(PX_Renderer_Data const& r)
    {
        PV_Call_Action<Slot>(r, A{}...);
    }
};

template <int... Slots>
void call_every_slot_but_frame_buffer(PX_Renderer_Data const& r, std::integer_sequence<int, Slots...>)
{
    ((Slots == PX_Action::Create_Frame_Buffer
          ? void()
          : Caller<typename PX_Action_Function<Slots>::type>::template call<Slots>(r)),
     ...);
}

void call_every_slot_but_frame_buffer(PX_Renderer_Data const& r)
{
    call_every_slot_but_frame_buffer(r, std::make_integer_sequence<int, PX_Action::Count>());
}

PX_Device_Entry device_entry()
{
    return reinterpret_cast<PX_Device_Entry>(
        PV_Load_Dynamic_Routine(L"voiddevice14.bundle", L"PV_Device", nullptr, nullptr));
}

PX_Renderer_Entry renderer_entry()
{
    return reinterpret_cast<PX_Renderer_Entry>(
        PV_Load_Dynamic_Routine(L"voiddevice14.bundle", L"PV_Renderer", nullptr, nullptr));
}

TEST(NullDevice, EveryActionButFrameBufferCreationIsOwnedAndHarmless)
{
    PX_Device_Entry const entry = device_entry();
    ASSERT_NE(entry, nullptr);
    PX_Pointer<PX_Renderer_Data> device(entry());
    ASSERT_TRUE(device);
    ASSERT_EQ(device->establish_all(), 0);
    for (int slot = 0; slot < PX_Action::Count; ++slot) {
        EXPECT_EQ(device->action(slot).owner, device.get()) << slot;
        EXPECT_EQ(device->action(slot).flag, PX_Action_Entry::Own) << slot;
    }
    // Null pointers everywhere: any routine that read an argument would crash.
    call_every_slot_but_frame_buffer(*device);
}

TEST(NullDevice, ReadBackLeavesTheCallersImageUntouched)
{
    PX_Pointer<PX_Renderer_Data> device(device_entry()());
    device->establish_all();
    uint32_t pixel = 0x12345678u;
    PX_Shared_Image image(1, 1, PX_IMAGE_RGB32, 4, &pixel, false);
    PX_Image_Data const* const before = image.data();
    PX_Rendition rendition(device.get());
    PX_DCI_Point const a{0, 0, 0}, b{0, 0, 0};
    PX_Image_Format const format(PX_IMAGE_RGB32);
    PV_Call_Action<PX_Action::Read_DCI_Color_Image>(*device, &rendition, &a, &b, &format, &image);
    EXPECT_EQ(image.data(), before);
    uint32_t value = 0;
    std::memcpy(&value, image.data()->pixels, 4);
    EXPECT_EQ(value, 0x12345678u);
}

TEST(NullDevice, CreatesFrameBuffersOfTheRequestedSizeAndFormat)
{
    PX_Pointer<PX_Renderer_Data> device(device_entry()());
    device->establish_all();
    struct Case {
        int width, height, format;
    } const cases[] = {{7, 3, PX_IMAGE_RGB32}, {16, 1, PX_IMAGE_INDEX8}, {1, 9, PX_IMAGE_GRAY8}};
    for (Case const& c : cases) {
        PX_Shared_Image out;
        PX_Image_Format const format(c.format);
        PV_Call_Action<PX_Action::Create_Frame_Buffer>(*device, c.width, c.height, &format, &out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.data()->width, c.width);
        EXPECT_EQ(out.data()->height, c.height);
        EXPECT_EQ(out.data()->format.code, c.format);
    }
}

TEST(NullRenderer, PassesOnlyFrameBufferCreationDown)
{
    PX_Renderer_Entry const entry = renderer_entry();
    ASSERT_NE(entry, nullptr);
    auto below = cgtest::Recording_Renderer::make(32, 32, {});
    for (int slot = 0; slot < PX_Action::Count; ++slot)
        below->record(slot);
    PX_Pointer<PX_Renderer_Data> renderer(entry(below.get()));
    ASSERT_TRUE(renderer);
    ASSERT_EQ(renderer->establish_all(), 0);
    EXPECT_EQ(renderer->action(PX_Action::Create_Frame_Buffer).flag, PX_Action_Entry::Inherited);
    call_every_slot_but_frame_buffer(*renderer);
    EXPECT_TRUE(below->calls.empty());

    PX_Shared_Image out;
    PX_Image_Format const format(PX_IMAGE_RGB32);
    PV_Call_Action<PX_Action::Create_Frame_Buffer>(*renderer, 4, 4, &format, &out);
    ASSERT_EQ(below->calls.size(), 1u);
    EXPECT_EQ(below->calls[0].slot, PX_Action::Create_Frame_Buffer);
}

TEST(NullRenderer, NullBelowGivesNoRenderer)
{
    PX_Renderer_Entry const entry = renderer_entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
}

}  // namespace
