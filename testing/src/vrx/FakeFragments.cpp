#include "testing/vrx/FakeFragments.h"

using namespace VRX::Objects;
using namespace VRX::Devices;

namespace testing_vrx {

namespace {

std::wstring NameOf(AFragment* f) { return f && f->Name() ? f->Name()->Text() : L"?"; }

void Log(void* context, const std::wstring& line) {
    if (context) static_cast<std::vector<std::wstring>*>(context)->push_back(line);
}

}  // namespace

InParameter* AddIn(AFragment* fragment, const wchar_t* name, AParameter::EType type) {
    auto* in = new InParameter(fragment, Intern(name), type, 0, AParameter::SubNone);
    fragment->Inputs().Add(in);
    return in;
}

OutParameter* AddOut(AFragment* fragment, const wchar_t* name, AParameter::EType type) {
    auto* out = new OutParameter(fragment, Intern(name), type, 0);
    fragment->Outputs().Add(out);
    return out;
}

bool RecordingProc::Run(void* context) {
    ++mRuns;
    Log(context, NameOf(this));
    return mResult;
}

bool RecordingProc::PostRun(void*) {
    ++mPostRuns;
    return mPostRunResult;
}

UString* LuaFragment::ClassName() const {
    static UString* name = Intern(L"LuaFragment");
    return name;
}

UString* ScriptFragment::InterfaceID() {
    static UString* id = Intern(L"ScriptFragment");
    return id;
}

IBaseInterface* ScriptFragment::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<ARefCounted*>(this);
    return RecordingProc::GetInterface(id);
}

bool ScriptFragment::Run(void* context) {
    if (IScriptDebugHook* hook = IScriptDebugHook::mDebugHook) {
        hook->StartProcedure(this, context);
        hook->RunCommand(this, context, 0, false);
    }
    return RecordingProc::Run(context);
}

void RecordingDebugHook::StartFragment(AProcFragment* fragment, void*, OutParameter*) {
    mEvents.push_back(L"StartFragment " + NameOf(fragment));
}

void RecordingDebugHook::StartProcedure(AProcFragment* fragment, void*) {
    mEvents.push_back(L"StartProcedure " + NameOf(fragment));
}

void RecordingDebugHook::RunCommand(AProcFragment* fragment, void*, int command, bool) {
    mEvents.push_back(L"RunCommand " + NameOf(fragment) + L" " + std::to_wstring(command));
}

void RecordingDebugHook::EndFragment(AProcFragment* fragment, void*) {
    mEvents.push_back(L"EndFragment " + NameOf(fragment));
}

}  // namespace testing_vrx
