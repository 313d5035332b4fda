#include "voiddevice14/Null_Device.h"

#include <utility>

#define PX_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The action that ignores its arguments, one per slot type so that every call
// goes through a function of exactly the slot's signature.
template <class F>
struct Nothing;
template <class... A>
struct Nothing<void (*)(A...)> {
    static void nothing(A...) {}
};

template <int... Slots>
void set_nothing(PX_Renderer_Data& body, std::integer_sequence<int, Slots...>)
{
    ((Slots == PX_Action::Create_Frame_Buffer
          ? void()
          : body.set_action<Slots>(&Nothing<typename PX_Action_Function<Slots>::type>::nothing)),
     ...);
}

}  // namespace

void PV_Set_Nothing_Actions(PX_Renderer_Data& body)
{
    set_nothing(body, std::make_integer_sequence<int, PX_Action::Count>());
}

Null_Driver::Null_Driver() { PV_Set_Nothing_Actions(*this); }

Null_Renderer::Null_Renderer(PX_Renderer_Data const* next) : PX_Renderer_Data(next)
{
    PV_Set_Nothing_Actions(*this);
}

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_Device() { return new Null_Driver(); }

PX_BUNDLE_EXPORT PX_Renderer_Data* PV_Renderer(PX_Renderer_Data const* next)
{
    return next != nullptr ? new Null_Renderer(next) : nullptr;
}
