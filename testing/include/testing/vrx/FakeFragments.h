#pragma once
// Test doubles of the shade-fragment system: procedural fragments that
// record their runs, a script fragment ("ScriptFragment"), a fragment posing
// as a "LuaFragment", a recording debug hook, and helpers that build
// fragments with parameters in one line.

#include <string>
#include <vector>

#include "vrx/devices/fragments/FragmentGraph.h"

namespace testing_vrx {

using VRX::Devices::AFragment;
using VRX::Devices::AParameter;
using VRX::Devices::AProcFragment;
using VRX::Devices::InParameter;
using VRX::Devices::OutParameter;

// Appends a new input (or output) owned by `fragment` and answers it.
InParameter* AddIn(AFragment* fragment, const wchar_t* name, AParameter::EType type = AParameter::Float3);
OutParameter* AddOut(AFragment* fragment, const wchar_t* name, AParameter::EType type = AParameter::Float3);
// A fragment of the class named by its interned name.
template <class F>
F* Named(F* fragment, const wchar_t* name) {
    fragment->Name(VRX::Objects::Intern(name));
    return fragment;
}

// A procedure that appends its fragment's name to the run log (the
// interpretation context, a std::vector<std::wstring>*), and answers what
// `mResult` says.
class RecordingProc : public AProcFragment {
public:
    RecordingProc() { mFragmentType = VRX::Devices::eFragmentProcedure; }
    RecordingProc(const RecordingProc&) = default;
    VRX::Objects::IClone* Clone() const override { return new RecordingProc(*this); }
    bool Initialize() override {
        ++mInitializeCalls;
        return mInitializeResult;
    }
    bool Run(void* context) override;
    bool PostRun(void* context) override;

    bool mResult = true;
    bool mPostRunResult = true;
    bool mInitializeResult = true;
    int mInitializeCalls = 0;
    int mRuns = 0;
    int mPostRuns = 0;
};

// A procedural fragment whose class answers "LuaFragment".
class LuaFragment : public RecordingProc {
public:
    VRX::Objects::UString* ClassName() const override;
    VRX::Objects::IClone* Clone() const override { return new LuaFragment(*this); }
};

// A procedural fragment answering the interface id "ScriptFragment"; it
// reports its own procedure start and one command to the debug hook.
class ScriptFragment : public RecordingProc {
public:
    static VRX::Objects::UString* InterfaceID();
    VRX::Objects::IBaseInterface* GetInterface(VRX::Objects::UString* id) override;
    VRX::Objects::UString* ClassName() const override { return InterfaceID(); }
    VRX::Objects::IClone* Clone() const override { return new ScriptFragment(*this); }
    bool Run(void* context) override;
};

// Records every hook call as "<Event> <fragment name>".
class RecordingDebugHook : public VRX::Devices::IScriptDebugHook {
public:
    void StartFragment(AProcFragment* fragment, void* context, OutParameter* output) override;
    void StartProcedure(AProcFragment* fragment, void* context) override;
    void RunCommand(AProcFragment* fragment, void* context, int command, bool) override;
    void EndFragment(AProcFragment* fragment, void* context) override;
    std::vector<std::wstring> mEvents;
};

// Installs a hook for the scope of the object.
class ScopedDebugHook {
public:
    explicit ScopedDebugHook(VRX::Devices::IScriptDebugHook* hook) : mOld(VRX::Devices::IScriptDebugHook::mDebugHook) {
        VRX::Devices::IScriptDebugHook::mDebugHook = hook;
    }
    ~ScopedDebugHook() { VRX::Devices::IScriptDebugHook::mDebugHook = mOld; }
    ScopedDebugHook(const ScopedDebugHook&) = delete;
    ScopedDebugHook& operator=(const ScopedDebugHook&) = delete;

private:
    VRX::Devices::IScriptDebugHook* mOld;
};

}  // namespace testing_vrx
