#include "pexal/PX_Device.h"
#include "pexal/PX_Renderer.h"

#include "pexal/PV_Standard_DC.h"
#include "pexal/PV_Standard_Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;
std::vector<PX_Document_Info const*> documents;  // what each begin_picture was given

// A device that records its life cycle and can be told to fail establishing.
class Test_Device : public PX_Device_Data {
public:
    explicit Test_Device(std::string name = "device") : name(std::move(name)) {}
    int establish_configuration() override
    {
        journal.push_back(name + ".establish");
        return fail ? 7 : 0;
    }
    void begin_picture(PX_Document_Info* info) override
    {
        journal.push_back(name + ".begin");
        documents.push_back(info);
    }
    void end_picture() override { journal.push_back(name + ".end"); }
    void update(PX_Int_Rectangle const& r) override
    {
        journal.push_back(name + ".update");
        updates.push_back(r);
    }
    void load_palette() override { ++palette_loads; }

    std::string name;
    bool fail = false;
    int palette_loads = 0;
    std::vector<PX_Int_Rectangle> updates;
};

int dots_drawn = 0;
PX_Renderer_Data const* last_owner = nullptr;

void count_dot(PX_Renderer_Data const* owner, PX_Rendition const*, PX_DCI_Point const*, PX_RGB32 const*)
{
    ++dots_drawn;
    last_owner = owner;
}

// A renderer that optionally sets the DCI dot slot as its own.
class Test_Renderer : public PX_Renderer_Data {
public:
    Test_Renderer(PX_Renderer_Data const* below, std::string name, bool draws_dots = false)
        : PX_Renderer_Data(below), name(std::move(name)), draws_dots(draws_dots)
    {
    }
    int establish_configuration() override
    {
        journal.push_back(name + ".establish");
        if (draws_dots)
            set_action<PX_Action::Draw_DCI_Dot>(&count_dot);
        return 0;
    }
    void begin_picture(PX_Document_Info* info) override
    {
        journal.push_back(name + ".begin");
        documents.push_back(info);
    }
    void end_picture() override { journal.push_back(name + ".end"); }
    void update(PX_Int_Rectangle const& r) override
    {
        journal.push_back(name + ".update");
        updates.push_back(r);
    }

    std::string name;
    bool draws_dots;
    std::vector<PX_Int_Rectangle> updates;
};

class RendererStackTest : public testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        dots_drawn = 0;
        last_owner = nullptr;
        device = new Test_Device;
        bottom = new Test_Renderer(device, "r1");
        middle = new Test_Renderer(bottom, "r2", true);
        top = new Test_Renderer(middle, "r3");
        handle = PX_Renderer(top);
    }

    Test_Device* device = nullptr;
    Test_Renderer* bottom = nullptr;
    Test_Renderer* middle = nullptr;
    Test_Renderer* top = nullptr;
    PX_Renderer handle;  // the stack lives as long as the top renderer's handle
};

TEST(PexalActionTable, FreshDeviceHoldsStandardRoutinesInEverySlot)
{
    Test_Device device;
    for (int slot = 0; slot < PX_Action::Count; ++slot) {
        PX_Action_Entry const& e = device.action(slot);
        EXPECT_EQ(e.owner, &device) << slot;
        EXPECT_EQ(e.flag, PX_Action_Entry::Own) << slot;
        EXPECT_EQ(e.reserved, 0u) << slot;
        EXPECT_NE(e.function, nullptr) << slot;
    }
    EXPECT_EQ(device.action(PX_Action::Draw_DC_CMYK32_Image).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Draw_DC_CMYK32_Image));
    EXPECT_EQ(device.action(PX_Action::Draw_DCI_CMYK32_Image).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Draw_DCI_CMYK32_Image));
    EXPECT_EQ(device.action(PX_Action::Draw_3D_Shell).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Draw_3D_Shell));
    EXPECT_EQ(device.action(PX_Action::Create_Frame_Buffer).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Create_Frame_Buffer));
    EXPECT_EQ(device.action(PX_Action::Read_DC_Color_Image).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Read_DC_Color_Image));
    EXPECT_EQ(device.action(PX_Action::Read_DCI_Color_Image).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Read_DCI_Color_Image));
    EXPECT_EQ(device.action(PX_Action::Read_DCI_Depth_Image).function,
              reinterpret_cast<PX_Action_Routine>(&PV_Standard_Read_DCI_Depth_Image));
    // No standard routine (integer depth images are offered by a renderer or
    // not at all): the slot's empty routine, never null.
    for (int slot : {55, 56, 57, 58, 59, 68, 69, 70, 71, 107, 109})
        EXPECT_EQ(device.action(slot).function, PX_Renderer_Data::no_function_set(slot)) << slot;
    EXPECT_EQ(PX_Renderer_Data::no_function_set(-1), nullptr);
    EXPECT_EQ(PX_Renderer_Data::no_function_set(118), nullptr);
}

TEST(PexalActionTable, EverySlotIsCallable)
{
    Test_Device device;
    // Slots without a standard routine do nothing when called.
    PX_DCI_Point const p[2] = {{0, 0, 0}, {1, 1, 0}};
    unsigned short const depth[4] = {};
    PV_Call_Action<PX_Action::Draw_DCI_Depth16_Image>(device, nullptr, &p[0], &p[1], 2, depth);
    PV_Call_Action<PX_Action::Draw_2D_Textured_Polyline>(device, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr,
                                                         nullptr);
    // Clearing the z buffer is an empty standard routine.
    PV_Call_Action<PX_Action::Clear_Z_Buffer>(device, nullptr);
    SUCCEED();
}

TEST(PexalActionTable, SetStandardActionsLeavesTheSlotsWithoutStandardRoutine)
{
    Test_Device device;
    PX_Action_Routine const mine = reinterpret_cast<PX_Action_Routine>(&count_dot);
    for (int slot : {107, 109, 111, 113})
        device.actions()[slot].function = mine;
    device.actions()[PX_Action::Draw_2D_Textured_Polyline].function = mine;
    device.set_standard_actions(true);
    for (int slot : {107, 109})
        EXPECT_EQ(device.action(slot).function, mine) << slot;
    // The integer read-back slots get their standard routines back.
    EXPECT_EQ(device.action(111).function, reinterpret_cast<PX_Action_Routine>(&PV_Standard_Read_DCI_Color_Image));
    EXPECT_EQ(device.action(113).function, reinterpret_cast<PX_Action_Routine>(&PV_Standard_Read_DCI_Depth_Image));
    // A slot whose standard routine is the empty one gets it back.
    EXPECT_EQ(device.action(PX_Action::Draw_2D_Textured_Polyline).function,
              PX_Renderer_Data::no_function_set(PX_Action::Draw_2D_Textured_Polyline));
}

TEST(PexalActionTable, SetStandardActionsWithoutFrameBufferLeavesThoseSlots)
{
    Test_Device device;
    device.set_action<PX_Action::Create_Frame_Buffer>(nullptr);
    device.set_action<PX_Action::Draw_DC_Dot>(nullptr);
    device.set_standard_actions(false);
    EXPECT_EQ(device.action(PX_Action::Create_Frame_Buffer).function, nullptr);
    EXPECT_NE(device.action(PX_Action::Draw_DC_Dot).function, nullptr);
    device.set_standard_actions(true);
    EXPECT_NE(device.action(PX_Action::Create_Frame_Buffer).function, nullptr);
}

TEST_F(RendererStackTest, ConstructionLinksTheStack)
{
    EXPECT_EQ(device->level(), 0);
    EXPECT_EQ(top->level(), 3);
    EXPECT_EQ(top->device(), device);
    EXPECT_EQ(top->below(), middle);
    EXPECT_EQ(device->above().head()->item, bottom);
    EXPECT_EQ(device->reference_count(), 1);  // held by the renderer above
    // A new renderer starts with the slots of the one below, inherited.
    PX_Action_Entry const& e = top->action(PX_Action::Draw_2D_Polyline);
    EXPECT_EQ(e.owner, device);
    EXPECT_EQ(e.flag, PX_Action_Entry::Inherited);
}

TEST_F(RendererStackTest, EstablishesBottomUpWithInheritedSlots)
{
    EXPECT_EQ(handle->establish_all(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"device.establish", "r1.establish", "r2.establish",
                                                 "r3.establish"}));
    for (int slot = 0; slot < PX_Action::Count; ++slot) {
        PX_Action_Entry const& top_entry = top->action(slot);
        EXPECT_EQ(top_entry.flag, PX_Action_Entry::Inherited) << slot;
        if (slot == PX_Action::Draw_DCI_Dot) {
            EXPECT_EQ(top_entry.owner, middle);
        } else {
            EXPECT_EQ(top_entry.owner, device) << slot;
            EXPECT_EQ(top_entry.function, device->action(slot).function) << slot;
        }
    }
    // An action on the top slot reaches the renderer that implements it.
    PX_DCI_Point const p{1, 2, 0};
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(*top, nullptr, &p, nullptr);
    EXPECT_EQ(dots_drawn, 1);
    EXPECT_EQ(last_owner, middle);
}

TEST_F(RendererStackTest, OwnSlotsSurviveReestablishing)
{
    top->set_action<PX_Action::Draw_DCI_Dot>(&count_dot);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(top->action(PX_Action::Draw_DCI_Dot).owner, top);
    EXPECT_EQ(top->action(PX_Action::Draw_DCI_Dot).flag, PX_Action_Entry::Own);
    // The renderer below changes that slot: the own entry is not overwritten.
    middle->draws_dots = false;
    middle->set_action<PX_Action::Draw_DCI_Dot>(nullptr);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(top->action(PX_Action::Draw_DCI_Dot).owner, top);
    EXPECT_EQ(top->action(PX_Action::Draw_DCI_Dot).function, reinterpret_cast<PX_Action_Routine>(&count_dot));
}

TEST_F(RendererStackTest, FailingDeviceStopsEveryRendererAbove)
{
    device->fail = true;
    EXPECT_EQ(top->establish_all(), 1);
    EXPECT_EQ(journal, std::vector<std::string>{"device.establish"});
    EXPECT_EQ(top->action(PX_Action::Draw_DCI_Dot).owner, device);  // previous entries kept
    EXPECT_EQ(device->establish_all(), 7);  // a device's own result comes back unchanged
}

TEST_F(RendererStackTest, PictureCycleOrder)
{
    ASSERT_EQ(top->establish_all(), 0);
    journal.clear();
    top->begin_picture_all(nullptr);
    PX_DCI_Point const p{0, 0, 0};
    PV_Call_Action<PX_Action::Draw_DCI_Dot>(*top, nullptr, &p, nullptr);
    top->end_picture_all();
    EXPECT_EQ(journal, (std::vector<std::string>{"device.begin", "r1.begin", "r2.begin", "r3.begin", "r3.end",
                                                 "r2.end", "r1.end", "device.end"}));
    EXPECT_EQ(dots_drawn, 1);
}

TEST_F(RendererStackTest, DocumentInfoReachesEveryRendererUnchanged)
{
    ASSERT_EQ(top->establish_all(), 0);
    PX_Document_Info info;
    info.name = L"Sheet 1";
    documents.clear();
    top->begin_picture_all(&info);
    EXPECT_EQ(documents, (std::vector<PX_Document_Info const*>(4, &info)));
    EXPECT_TRUE(info.name.compare(L"Sheet 1"));
    documents.clear();
    top->begin_picture_all(nullptr);
    EXPECT_EQ(documents, (std::vector<PX_Document_Info const*>(4, nullptr)));
}

TEST_F(RendererStackTest, OptionsInheritUpwardAndOwnValuesWin)
{
    device->device_renderer_options().set_window_size(PX_Int_XY{640, 480});
    device->device_renderer_options().set_window_origin(PX_Int_XY{0, 0});
    middle->own_renderer_options().set_buffer_depth(24);
    top->own_renderer_options().set_line_thickness(3.0f);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(top->current_renderer_options().window_size(), (PX_Int_XY{640, 480}));
    EXPECT_EQ(top->current_renderer_options().buffer_depth(), 24);
    EXPECT_EQ(bottom->current_renderer_options().buffer_depth(), 0);
    EXPECT_EQ(top->current_renderer_options().line_thickness(), 3.0f);
    EXPECT_FALSE(top->current_renderer_options().window_size_option()->is_set());
    EXPECT_TRUE(top->current_renderer_options().line_thickness_option()->is_set());
}

TEST_F(RendererStackTest, WindowIsClippedToTheOneBelow)
{
    // Clipping compares with the renderer directly below, and only with a window
    // set there: the bottom renderer's window does not clip the top one.
    bottom->own_renderer_options().set_window_origin(PX_Int_XY{0, 0});
    bottom->own_renderer_options().set_window_size(PX_Int_XY{10, 10});
    middle->own_renderer_options().set_window_origin(PX_Int_XY{0, 0});
    middle->own_renderer_options().set_window_size(PX_Int_XY{100, 50});
    top->own_renderer_options().set_window_origin(PX_Int_XY{-10, 4});
    top->own_renderer_options().set_window_size(PX_Int_XY{300, 300});
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(middle->current_renderer_options().window_size(), (PX_Int_XY{10, 10}));
    EXPECT_EQ(top->current_renderer_options().window_origin(), (PX_Int_XY{0, 4}));
    EXPECT_EQ(top->current_renderer_options().window_size(), (PX_Int_XY{10, 6}));
}

TEST_F(RendererStackTest, UpdatesWalkTheStack)
{
    top->own_renderer_options().set_window_origin(PX_Int_XY{5, 7});
    top->own_renderer_options().set_window_size(PX_Int_XY{10, 20});
    ASSERT_EQ(top->establish_all(), 0);

    handle->update();
    ASSERT_EQ(top->updates.size(), 1u);
    EXPECT_EQ(top->updates.back(), (PX_Int_Rectangle{5, 14, 7, 26}));
    top->own_renderer_options().set_local_coordinates(true);
    top->update_current_options();
    handle->update();
    EXPECT_EQ(top->updates.back(), (PX_Int_Rectangle{0, 9, 0, 19}));

    journal.clear();
    top->update_all(PX_Int_Rectangle{1, 2, 3, 4});
    EXPECT_EQ(journal, (std::vector<std::string>{"r3.update", "r2.update", "r1.update", "device.update"}));
    // Shifted by the top's window origin on the way down (the others have origin 0).
    EXPECT_EQ(middle->updates.back(), (PX_Int_Rectangle{6, 7, 10, 11}));
    EXPECT_EQ(device->updates.back(), (PX_Int_Rectangle{6, 7, 10, 11}));

    journal.clear();
    top->update_all();
    EXPECT_EQ(journal, (std::vector<std::string>{"r3.update", "r2.update", "r1.update", "device.update"}));
    EXPECT_EQ(top->updates.back(), (PX_Int_Rectangle{0, 9, 0, 19}));
}

TEST_F(RendererStackTest, PaletteRequestedAboveReachesTheDevice)
{
    PX_Palette request;
    ASSERT_TRUE(request.install(PX_Color_Cube(PX_Int_RGB{2, 2, 2}, 1.0f, 16)));
    top->own_renderer_options().set_palette(request);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(device->palette_loads, 1);
    EXPECT_TRUE(top->palette_requested());
    PX_Palette const device_palette = device->device_renderer_options().palette();
    EXPECT_EQ(device_palette.use_count(16), 1);
    EXPECT_EQ(device_palette.color(23), PX_RGB32(0xFFFFFFFFu));
    // The merged palette shows through above.
    EXPECT_EQ(top->current_renderer_options().palette().use_count(16), 1);
    EXPECT_FALSE(device->device_renderer_options().palette_option()->is_set());

    // Establishing again gives the old request back first, so uses do not pile up.
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(device->palette_loads, 2);
    EXPECT_EQ(device->device_renderer_options().palette().use_count(16), 1);

    // Withdrawing the request frees the entries on the next establishing.
    top->own_renderer_options().palette_option()->unset();
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_FALSE(top->palette_requested());
    EXPECT_EQ(device->device_renderer_options().palette().use_count(16), 0);
    EXPECT_EQ(device->device_renderer_options().palette().use_count(23), 0);
}

TEST_F(RendererStackTest, NoPaletteRequestNoLoad)
{
    ASSERT_EQ(top->establish_all(), 0);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(device->palette_loads, 0);
    EXPECT_FALSE(top->palette_requested());
}

TEST_F(RendererStackTest, ConflictingPaletteIsNotMerged)
{
    PX_Palette taken;
    taken.set_entry(16, PX_RGB32(1, 2, 3), 1);
    device->device_renderer_options().set_palette(taken);
    device->device_renderer_options().palette_option()->unset();
    PX_Palette request;
    ASSERT_TRUE(request.install(PX_Color_Cube(PX_Int_RGB{2, 2, 2}, 1.0f, 16)));
    top->own_renderer_options().set_palette(request);
    ASSERT_EQ(top->establish_all(), 0);
    EXPECT_EQ(device->palette_loads, 0);
    EXPECT_EQ(device->device_renderer_options().palette().color(16), PX_RGB32(1, 2, 3));
}

TEST(PexalDevice, DefaultsOwnValuesAndLocalOptions)
{
    journal.clear();
    auto* device = new Test_Device;
    PX_Renderer device_handle(device);
    ASSERT_EQ(device->establish_all(), 0);
    EXPECT_EQ(device->current_renderer_options().color_resolution(), 256);
    EXPECT_EQ(device->current_renderer_options().window_size(), (PX_Int_XY{0, 0}));

    device->device_renderer_options().set_color_resolution(16);
    device->own_renderer_options().set_color_resolution(64);
    int window = 0;
    device->own_device_options().set_window_id(&window);
    auto* above = new Test_Renderer(device, "above");
    PX_Renderer top(above);
    ASSERT_EQ(above->establish_all(), 0);
    EXPECT_EQ(device->current_renderer_options().color_resolution(), 64);  // own wins
    EXPECT_EQ(device->current_device_options().window_id(), &window);
    EXPECT_EQ(above->current_renderer_options().color_resolution(), 64);
    // Local: not visible above.
    EXPECT_EQ(above->current_option_table().find(L"Window ID"), nullptr);
    EXPECT_EQ(device->current_device_options().context_id(), nullptr);
}

TEST(PexalDevice, DeviceDrawingThroughAnotherStack)
{
    journal.clear();
    auto* inner = new Test_Device("inner");
    PX_Renderer inner_handle(inner);
    // A device over a stack: built like a renderer, its options from its own device table.
    class Stacked_Device : public PX_Device_Data {
    public:
        explicit Stacked_Device(PX_Renderer_Data const* below) : PX_Device_Data(below) {}
        int establish_configuration() override { return 0; }
        void begin_picture(PX_Document_Info*) override { journal.push_back("stacked.begin"); }
        void end_picture() override {}
        void update(PX_Int_Rectangle const&) override {}
        void load_palette() override {}
    };
    auto* stacked = new Stacked_Device(inner);
    PX_Renderer stacked_handle(stacked);
    EXPECT_EQ(stacked->level(), 1);
    EXPECT_EQ(stacked->device(), inner);
    inner->device_renderer_options().set_color_resolution(16);
    stacked->device_renderer_options().set_color_resolution(32);
    ASSERT_EQ(stacked->establish_all(), 0);
    // Slots come from the stack below; options from the stacked device's own device table.
    EXPECT_EQ(stacked->action(PX_Action::Draw_DC_Dot).owner, inner);
    EXPECT_EQ(stacked->action(PX_Action::Draw_DC_Dot).flag, PX_Action_Entry::Inherited);
    EXPECT_EQ(stacked->current_renderer_options().color_resolution(), 32);
    stacked->begin_picture_all(nullptr);
    EXPECT_EQ(journal.back(), "stacked.begin");
    EXPECT_EQ(journal[journal.size() - 2], "inner.begin");
}

TEST(PexalRenderer, RasterBufferOnlyGrows)
{
    Test_Device device;
    unsigned char* const a = device.procure_raster_buffer(100);
    ASSERT_NE(a, nullptr);
    a[99] = 1;
    EXPECT_EQ(device.procure_raster_buffer(50), a);
    EXPECT_NE(device.procure_raster_buffer(200), nullptr);
    EXPECT_EQ(device.copy(), nullptr);
}

TEST(PexalRenderer, DestructionUnlinksFromBelow)
{
    auto* device = new Test_Device;
    PX_Renderer device_handle(device);
    {
        PX_Renderer first(new Test_Renderer(device, "a"));
        PX_Renderer second(new Test_Renderer(device, "b"));
        EXPECT_EQ(device->above().count(), 2);
        EXPECT_EQ(device->reference_count(), 3);
    }
    EXPECT_EQ(device->above().count(), 0);
    EXPECT_EQ(device->reference_count(), 1);

    int released = 0;
    struct Attachment : PX_Counted {
        explicit Attachment(int* counter) : counter(counter) {}
        ~Attachment() override { ++*counter; }
        Attachment* copy() const override { return new Attachment(counter); }
        int* counter;
    };
    device->set_attachment(new Attachment(&released));
    device_handle = PX_Renderer();
    EXPECT_EQ(released, 1);
}

}  // namespace
