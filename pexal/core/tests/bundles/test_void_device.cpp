// Test bundle: a null device for the offscreen stack tests. It draws nothing;
// establishing fails while its own option "Refuse Establish" is set.
#include "pexal/PX_Device.h"
#include "pexal/PX_Option.h"

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Void_Device : public PX_Device_Data {
public:
    Void_Device() { own_option_table().add(PX_Option(PX_String(L"Refuse Establish"), PX_Option_Enum::Local, false)); }
    int establish_configuration() override
    {
        PX_Option const* const refuse = own_option_table().find(PX_String(L"Refuse Establish"));
        return refuse != nullptr && refuse->is_set() ? 1 : 0;
    }
    void begin_picture(PX_Document_Info*) override {}
    void end_picture() override {}
    void update(PX_Int_Rectangle const&) override {}
    void load_palette() override {}
};

}  // namespace

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_Device() { return new Void_Device(); }
