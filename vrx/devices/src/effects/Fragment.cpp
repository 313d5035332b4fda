#include "vrx/devices/effects/Fragment.h"

namespace VRX::Devices {

InParameter* AFragment::AddInput(VRX::Objects::UString* name, AParameter::EType type) {
    auto* input = new InParameter(name, type);
    mInputs.Add(input);
    return input;
}

OutParameter* AFragment::AddOutput() {
    mOutputs.push_back(std::make_unique<OutParameter>(this));
    return mOutputs.back().get();
}

AFragmentEffect::~AFragmentEffect() {
    for (AFragment*& f : mFragments) {
        if (f) f->ReleaseRef();
        f = nullptr;
    }
}

bool AFragmentEffect::Initialize(AFragment* f0, AFragment* f1, AFragment* f2, AFragment* f3, AFragment* f4,
                                 AFragment* f5, AFragment* f6, AFragment* f7, AFragment* f8, AFragment* f9,
                                 AFragment* f10, AFragment* f11, AFragment* f12, AFragment* f13, AFragment* f14) {
    AFragment* const given[kFragmentSlots] = {f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14};
    for (int i = 0; i < kFragmentSlots; ++i) {
        if (given[i]) given[i]->AddRef();
        if (mFragments[i]) mFragments[i]->ReleaseRef();
        mFragments[i] = given[i];
    }
    return true;
}

IRenderEffect* AFragmentEffect::CloneEffect(AVirtualDevice& device) {
    auto* clone = new AFragmentEffect(device);
    clone->Initialize(mFragments[0], mFragments[1], mFragments[2], mFragments[3], mFragments[4],
                      mFragments[5], mFragments[6], mFragments[7], mFragments[8], mFragments[9], mFragments[10],
                      mFragments[11], mFragments[12], mFragments[13], mFragments[14]);
    return clone;
}

}  // namespace VRX::Devices
