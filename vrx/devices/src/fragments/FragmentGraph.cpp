#include "vrx/devices/fragments/FragmentGraph.h"

#include <climits>
#include <unordered_set>
#include <vector>

#include "vrx/devices/system/Sys.h"
#include "vrx/objects/ClassFactory.h"
#include "vrx/objects/KString.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Devices {

using VRX::Objects::AutoPtr;
using VRX::Objects::IBaseInterface;
using VRX::Objects::Intern;
using VRX::Objects::KString;
using VRX::Objects::UString;

std::atomic<int> FragmentGraph::mTraversalID{3001};
IScriptDebugHook* IScriptDebugHook::mDebugHook = nullptr;

namespace {

// One frame of the procedural walks: a fragment and its next input.
struct ProcFrame {
    AProcFragment* fragment;
    int next;
};

// A walk stack borrowed from the thread's pool and handed back with its
// capacity, so repeated passes over a graph allocate nothing. Walks that
// nest (a procedure evaluating a parameter) each borrow their own.
class ProcStack {
public:
    ProcStack() {
        auto& pool = Pool();
        if (!pool.empty()) {
            mFrames = std::move(pool.back());
            pool.pop_back();
        }
    }
    ~ProcStack() {
        mFrames.clear();
        Pool().push_back(std::move(mFrames));
    }
    ProcStack(const ProcStack&) = delete;
    ProcStack& operator=(const ProcStack&) = delete;
    std::vector<ProcFrame>& operator*() { return mFrames; }

private:
    static std::vector<std::vector<ProcFrame>>& Pool() {
        thread_local std::vector<std::vector<ProcFrame>> pool;
        return pool;
    }
    std::vector<ProcFrame> mFrames;
};

AProcFragment* AsProc(AFragment* f) {
    return f ? dynamic_cast<AProcFragment*>(f->GetInterface(AProcFragment::InterfaceID())) : nullptr;
}

// Whether the parameter's fragment is `member` or sits inside it.
bool Inside(const AFragmentParameter* p, const AFragment* member) {
    for (const AFragment* f = p ? p->Parent() : nullptr; f; f = f->Parent())
        if (f == member) return true;
    return false;
}

bool IsScripted(const AFragmentParameter* p) {
    static UString* const lua = Intern(L"LuaFragment");
    AFragment* owner = p->Parent();
    return owner && owner->ClassName() == lua;
}

void MarkOutputs(AFragment* f, int id) {
    for (int i = 0; i < f->OutputCount(); ++i)
        if (OutParameter* o = f->Output(i)) o->TraversalID(id);
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

IBaseInterface* FragmentIterator::Next() {
    ++mIndex;
    AFragment* f = CurrentFragment();
    return f ? static_cast<VRX::Objects::ARefCounted*>(f) : nullptr;
}

IBaseInterface* FragmentIterator::Current() {
    AFragment* f = CurrentFragment();
    return f ? static_cast<VRX::Objects::ARefCounted*>(f) : nullptr;
}

Connection::Connection(InParameter* input, OutParameter* output) : mInput(input), mOutput(output) {
    if (mInput) mInput->AddRef();
    if (mOutput) mOutput->AddRef();
}

Connection& Connection::operator=(const Connection& other) {
    if (this == &other) return *this;
    if (other.mInput) other.mInput->AddRef();
    if (other.mOutput) other.mOutput->AddRef();
    if (mInput) mInput->ReleaseRef();
    if (mOutput) mOutput->ReleaseRef();
    mInput = other.mInput;
    mOutput = other.mOutput;
    return *this;
}

Connection::~Connection() {
    if (mInput) mInput->ReleaseRef();
    if (mOutput) mOutput->ReleaseRef();
}

void IScriptDebugHook::CallStartProcedureForProcFragment(AProcFragment* fragment, void* context) {
    static UString* const script = Intern(L"ScriptFragment");
    if (mDebugHook && fragment && !fragment->GetInterface(script)) mDebugHook->StartProcedure(fragment, context);
}

// ---------------------------------------------------------------------------
// Construction

FragmentGraph::FragmentGraph() : AFragment(kCreatedByCode) { mFragmentType = eFragmentGraph; }

FragmentGraph::FragmentGraph(const FragmentGraph& source)
    : AFragment(source, NoParameters{}), mInitialized(source.mInitialized), mRecountTargets(source.mRecountTargets) {
    mParent = nullptr;
    mFragmentType = eFragmentGraph;
    mCreationType = kCreatedByCode;
    mShaderFolder = mTextureFolder = nullptr;
    Description(source.mDescription);
    SetFromXmlCallback(source.mFromXmlCallback);
    for (int i = 0; i < source.mFragments.Count(); ++i) {
        AFragment* member = source.mFragments[i];
        auto* copy = member ? dynamic_cast<AFragment*>(member->Clone()) : nullptr;
        if (!copy) continue;
        AutoPtr<AFragment> hold(copy);
        AddFragment(copy);
    }
    if (!source.mRootFragment) return;
    AFragment* root = Fragment(source.mRootFragment->Name());
    if (!root) return;
    root->AddRef();
    mRootFragment = root;
    if ((mRootOutput = root->Output(0))) mRootOutput->AddRef();

    // The copied member standing for a parameter of the source.
    auto copiedMember = [&](const AFragmentParameter* p) -> AFragment* {
        AFragment* f = p ? p->Parent() : nullptr;
        while (f && f->Parent() && f->Parent()->Name() != source.Name()) f = f->Parent();
        return f ? Fragment(f->Name()) : nullptr;
    };
    for (int i = 0; i < const_cast<FragmentGraph&>(source).Inputs().Count(); ++i) {
        InParameter* in = source.Input(i);
        AFragment* member = copiedMember(in);
        InParameter* mine = member ? member->Input(in->Name()) : nullptr;
        if (!mine) return;
        mInputs.Add(mine);
    }
    for (int i = 0; i < source.OutputCount(); ++i) {
        OutParameter* out = source.Output(i);
        AFragment* member = copiedMember(out);
        OutParameter* mine = member ? member->Output(out->Name()) : nullptr;
        if (!mine) return;
        mOutputs.Add(mine);
    }
    for (int i = 0; i < source.mFragments.Count() && i < mFragments.Count(); ++i) {
        AFragment* from = source.mFragments[i];
        for (int k = 0; k < from->OutputCount(); ++k) {
            OutParameter* out = from->Output(k);
            if (!out) continue;
            for (int c = 0; c < out->ConnectionCount(); ++c) {
                InParameter* in = out->Connection(c);
                AFragment* target = Outermost(in ? in->Parent() : nullptr, const_cast<FragmentGraph*>(&source));
                if (!target || target->Parent() != &source) continue;
                const int j = source.mFragments.IndexOf(target);
                if (j < 0 || j >= mFragments.Count()) continue;
                const int index = target->Inputs().IndexOfName(in->Name());
                Connect(mFragments[i]->Output(k), mFragments[j]->Input(index));
            }
        }
    }
}

FragmentGraph::~FragmentGraph() {
    Clear();
    mInputs.Clear();
    mOutputs.Clear();
    mDisconnected.Clear();
}

UString* FragmentGraph::InterfaceID() {
    static UString* id = Intern(L"FragmentGraph");
    return id;
}

UString* FragmentGraph::SuperClass() const {
    static UString* const super = Intern(L"FragmentGraph");
    return super;
}

IBaseInterface* FragmentGraph::GetInterface(UString* id) {
    if (id == InterfaceID()) return static_cast<VRX::Objects::ARefCounted*>(this);
    return AFragment::GetInterface(id);
}

int FragmentGraph::NextTraversalID() {
    int current = mTraversalID.load(std::memory_order_relaxed);
    int next;
    do {
        next = current == INT_MAX ? 1 : current + 1;
    } while (!mTraversalID.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

// ---------------------------------------------------------------------------
// Membership

void FragmentGraph::Adopt(AFragment* member) {
    member->AddRef();  // membership
    member->Parent(this);
    mFragments.Append(member);
}

void FragmentGraph::Release(AFragment* member) {
    member->Parent(nullptr);
    member->ReleaseRef();  // membership
}

int FragmentGraph::AddFragment(AFragment* fragment) {
    if (!fragment) return -1;
    Adopt(fragment);
    return mFragments.Count() - 1;
}

int FragmentGraph::AddFragment(UString* name) {
    VRX::Objects::IClone* made = VRX::Objects::ObjModel::Factory()->Create(name);
    auto* fragment = dynamic_cast<AFragment*>(made);
    if (!fragment) {
        delete made;
        return -1;
    }
    AutoPtr<AFragment> hold(fragment);
    return AddFragment(fragment);
}

void FragmentGraph::RemoveFragment(AFragment* fragment, bool disconnect) {
    const int index = fragment ? mFragments.IndexOf(fragment) : -1;
    if (index >= 0) RemoveFragmentAt(index, disconnect);
}

void FragmentGraph::RemoveFragmentAt(int index, bool disconnect) {
    if (index < 0 || index >= mFragments.Count()) return;
    AutoPtr<AFragment> member(mFragments[index]);
    if (disconnect) {
        const bool graph = member->FragmentType() == eFragmentGraph;
        for (int i = member->InputCount() - 1; i >= 0; --i) {
            InParameter* in = member->Input(i);
            if (!in) continue;
            OutParameter* source = in->Connection();
            if (graph && source && Inside(source, member)) continue;
            if (source) source->RemoveConnection(in);
            in->Connection(nullptr);
            if (!graph) in->DuplicateList(nullptr);
        }
        for (int i = member->OutputCount() - 1; i >= 0; --i) {
            OutParameter* out = member->Output(i);
            if (!out) continue;
            for (int c = out->ConnectionCount() - 1; c >= 0; --c) {
                InParameter* in = out->Connection(c);
                if (graph && in && Inside(in, member)) continue;
                if (in) in->Connection(nullptr);
                out->RemoveConnectionAt(c);
            }
        }
    }
    mFragments.RemoveAt(index);
    Release(member);
}

AFragment* FragmentGraph::Fragment(UString* name) const {
    const int i = IndexOf(name);
    return i >= 0 ? mFragments[i] : nullptr;
}

int FragmentGraph::IndexOf(UString* name) const {
    for (int i = 0; i < mFragments.Count(); ++i)
        if (mFragments[i] && mFragments[i]->Name() == name) return i;
    return -1;
}

// Severs a member's connections. A member graph keeps the connections and
// sharing inside it and loses only those crossing its boundary.
void FragmentGraph::Sever(AFragment* member, bool) {
    const bool graph = member->FragmentType() == eFragmentGraph;
    for (int i = 0; i < member->OutputCount(); ++i) {
        OutParameter* out = member->Output(i);
        if (!out) continue;
        for (int c = out->ConnectionCount() - 1; c >= 0; --c) {
            InParameter* in = out->Connection(c);
            if (graph && in && Inside(in, member)) continue;
            if (in) in->Connection(nullptr);
            out->RemoveConnectionAt(c);
        }
    }
    for (int i = member->InputCount() - 1; i >= 0; --i) {
        InParameter* in = member->Input(i);
        if (!in) continue;
        OutParameter* source = in->Connection();
        if (graph) {
            if (source && !Inside(source, member)) {
                source->RemoveConnection(in);
                in->Connection(nullptr);
            }
            if (InParameterList* duplicates = in->DuplicateList())
                for (int d = duplicates->Count() - 1; d >= 0; --d)
                    if (!Inside((*duplicates)[d], member)) duplicates->RemoveAt(d);
            continue;
        }
        if (source) source->RemoveConnection(in);
        in->Connection(nullptr);
        in->DuplicateList(nullptr);
    }
}

void FragmentGraph::Clear() {
    for (int i = 0; i < mFragments.Count(); ++i)
        if (mFragments[i]) Sever(mFragments[i], true);
    mInputs.Clear();
    mOutputs.Clear();
    for (int i = 0; i < mFragments.Count(); ++i)
        if (mFragments[i]) Release(mFragments[i]);
    mFragments.Clear();
    if (AFragment* root = mRootFragment) {
        mRootFragment = nullptr;
        root->ReleaseRef();
    }
    if (OutParameter* out = mRootOutput) {
        mRootOutput = nullptr;
        out->ReleaseRef();
    }
}

void FragmentGraph::RemoveDisconnectedFragments(const InputList& inputs) {
    const int id = NextTraversalID();
    struct Frame {
        AFragment* fragment;
        int next;
    };
    std::vector<Frame> stack;
    auto enter = [&](OutParameter* out) {
        if (!out || out->TraversalID() == id || !out->Parent()) return;
        AFragment* f = out->Parent();
        MarkOutputs(f, id);
        stack.push_back({f, 0});
    };
    for (int k = inputs.Count() - 1; k >= 0; --k) {
        enter(inputs[k] ? inputs[k]->Connection() : nullptr);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.fragment->InputCount()) {
                InParameter* in = top.fragment->Input(top.next++);
                enter(in ? in->Connection() : nullptr);
                continue;
            }
            AFragment* f = top.fragment;
            stack.pop_back();
            // Each fragment is entered once per walk, so it is listed once.
            if (f->Parent() == this) mDisconnected.Append(f);
        }
    }
    // Members leave in one pass (a deep graph must not cost a shift per
    // member): the kept ones move down in order, the leaving ones gather at
    // the end and the list is cut before them, releasing their list
    // references.
    std::unordered_set<AFragment*> leaving;
    for (int i = 0; i < mDisconnected.Count(); ++i) leaving.insert(mDisconnected[i]);
    std::vector<AFragment*> gone;
    int kept = 0;
    for (int i = 0; i < mFragments.Count(); ++i) {
        AFragment* f = mFragments[i];
        if (leaving.count(f))
            gone.push_back(f);
        else
            mFragments[kept++] = f;
    }
    for (AFragment* f : gone) mFragments[kept++] = f;
    const int capacity = mFragments.Capacity();
    mFragments.SetCapacity(mFragments.Count() - static_cast<int>(gone.size()));
    mFragments.SetCapacity(capacity);
    for (AFragment* f : gone) Release(f);
    for (int i = 0; i < mDisconnected.Count(); ++i) {
        AFragment* f = mDisconnected[i];
        if (f->RefCount() != 1) continue;
        for (int o = 0; o < f->OutputCount(); ++o) {
            OutParameter* out = f->Output(o);
            if (!out) continue;
            for (int c = 0; c < out->ConnectionCount(); ++c)
                if (InParameter* in = out->Connection(c)) in->Connection(nullptr);
            out->ClearConnections();
        }
        for (int n = 0; n < f->InputCount(); ++n) {
            InParameter* in = f->Input(n);
            if (!in) continue;
            if (OutParameter* source = in->Connection()) source->RemoveConnection(in);
            in->Connection(nullptr);
            in->DuplicateList(nullptr);
        }
    }
    mDisconnected.Clear();
}

// ---------------------------------------------------------------------------
// Connections

void FragmentGraph::Connect(OutParameter* output, InParameter* input) {
    if (!output || !input) return;
    const wchar_t* name = input->Name() ? input->Name()->Text() : L"";
    if (input->Connection()) Sys::Warning(L"overwriting a connection on: ", name);
    if (IsScripted(output) != IsScripted(input)) {
        Sys::Warning(L"Script type mismatch: ", name);
        return;
    }
    if (output->Type() != input->Type() && !(output->Type() == AParameter::Float4 && input->Type() == AParameter::Float3)) {
        Sys::Warning(L"param types don't match: ", name);
        return;
    }
    // The old source lets go of the input before the new one takes it.
    if (OutParameter* old = input->Connection(); old && old != output) old->RemoveConnection(input);
    output->AddConnection(input);
    input->Connection(output);
}

void FragmentGraph::Connect(UString* sourceFragment, UString* sourceOutput, UString* targetFragment,
                            UString* targetInput) {
    AFragment* from = Fragment(sourceFragment);
    AFragment* to = Fragment(targetFragment);
    OutParameter* out = from ? from->Output(sourceOutput) : nullptr;
    InParameter* in = to ? to->Input(targetInput) : nullptr;
    if (out && in) Connect(out, in);
}

void FragmentGraph::Disconnect(InParameter* input) {
    if (!input) return;
    if (OutParameter* source = input->Connection()) source->RemoveConnection(input);
    input->Connection(nullptr);
    input->DuplicateList(nullptr);
}

void FragmentGraph::Disconnect(OutParameter* output) {
    if (!output) return;
    for (int i = 0; i < output->ConnectionCount(); ++i)
        if (InParameter* in = output->Connection(i)) in->Connection(nullptr);
    output->ClearConnections();
}

// ---------------------------------------------------------------------------
// Walks

void FragmentGraph::CollectInput(AFragment* member, InParameter* input, bool keepNames) {
    if (!keepNames && input->IsNotSharableParam()) {
        input->BaseName(input->Name());
        KString unique(member->Name() ? member->Name()->Text() : L"");
        unique += L"_";
        unique += input->Name() ? input->Name()->Text() : L"";
        input->Name(Intern(unique.Buffer()));
        input->IsNotSharableParam(false);
        input->Flag(AFragmentParameter::kRenamedUnique, true);
    } else {
        input->BaseName(input->Name());
    }
    const int index = mInputs.IndexOfName(input->Name());
    if (index < 0) {
        mInputs.Add(input);
    } else if (InParameter* shared = Input(index)) {
        shared->DuplicateList(input);
    }
}

bool FragmentGraph::TraverseAndBuild(OutParameter* output, int traversalId, bool keepNames) {
    struct Frame {
        AFragment* member;
        int next;
    };
    std::vector<Frame> stack;
    auto enter = [&](OutParameter* out) {
        if (!out || out->TraversalID() == traversalId) return;
        out->TraversalID(traversalId);
        AFragment* member = Outermost(out->Parent(), this);
        if (!member || member == this) return;
        if (!member->Parent()) Adopt(member);
        MarkOutputs(member, traversalId);
        stack.push_back({member, 0});
    };
    enter(output);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.member->InputCount()) {
            stack.pop_back();
            continue;
        }
        AFragment* member = top.member;
        InParameter* in = member->Input(top.next++);
        if (!in) continue;
        if (OutParameter* source = in->Connection())
            enter(source);
        else
            CollectInput(member, in, keepNames);
    }
    return true;
}

OutParameter* FragmentGraph::ClimbRoot(OutParameter* output, AFragment*& root) {
    root = Outermost(output ? output->Parent() : nullptr, this);
    return output;
}

bool FragmentGraph::AddGraph(OutParameter* output, bool keepNames) {
    if (!output) return true;
    mOutputs.Add(output);
    TraverseAndBuild(output, NextTraversalID(), keepNames);
    if (!mRootOutput) {
        AFragment* root = nullptr;
        ClimbRoot(output, root);
        output->AddRef();
        mRootOutput = output;
        if (root) root->AddRef();
        if (mRootFragment) mRootFragment->ReleaseRef();
        mRootFragment = root;
    }
    return true;
}

void FragmentGraph::SetRoot(OutParameter* output, bool rebuild, bool keepNames) {
    if (rebuild) {
        mInputs.Clear();
        mOutputs.Clear();
        if (output) TraverseAndBuild(output, NextTraversalID(), keepNames);
    }
    AFragment* root = nullptr;
    ClimbRoot(output, root);
    if (output) output->AddRef();
    if (mRootOutput) mRootOutput->ReleaseRef();
    mRootOutput = output;
    if (output) mOutputs.Add(output);
    if (root) root->AddRef();
    if (mRootFragment) mRootFragment->ReleaseRef();
    mRootFragment = root;
}

void FragmentGraph::RescanInputs(bool keepNames, bool recurse) {
    for (int i = 0; i < mInputs.Count();) {
        InParameter* in = Input(i);
        if (in) in->DuplicateList(nullptr);
        if (in && in->Connection()) {
            ++i;
            continue;
        }
        mInputs.RemoveAt(i);
    }
    for (int m = 0; m < mFragments.Count(); ++m) {
        AFragment* member = mFragments[m];
        if (!member) continue;
        bool live = mRootOutput && member->Output(0) == mRootOutput;
        for (int o = 0; o < member->OutputCount() && !live; ++o)
            if (OutParameter* out = member->Output(o)) live = out->ConnectionCount() > 0;
        if (!live) continue;
        if (recurse && member->FragmentType() == eFragmentGraph)
            if (auto* graph = dynamic_cast<FragmentGraph*>(member->GetInterface(InterfaceID())))
                graph->RescanInputs(keepNames, true);
        for (int n = 0; n < member->InputCount(); ++n) {
            InParameter* in = member->Input(n);
            if (in && !in->Connection()) CollectInput(member, in, keepNames);
        }
    }
    mRecountTargets = true;
}

// ---------------------------------------------------------------------------
// Interpretation

bool FragmentGraph::Initialize() {
    if (mFragments.Count() == 0 || mInitialized) return true;
    for (int i = 0; i < mFragments.Count(); ++i) {
        auto* proc = dynamic_cast<AProcFragment*>(mFragments[i]);
        if (proc && !proc->Initialize()) return false;
    }
    mInitialized = true;
    return true;
}

bool FragmentGraph::Interpret(void* context) { return mRootOutput ? Interpret(mRootOutput, context) : false; }

bool FragmentGraph::Interpret(OutParameter* output, void* context) {
    if (!mInitialized) Initialize();
    int id = NextTraversalID();
    if (VRX::Objects::ObjModel::mAggressivelyFreeTargets && mRecountTargets && output &&
        output->Type() == AParameter::Target) {
        SetTargetInputCount(output, id, true);
        SetTargetInputCount(output, NextTraversalID(), false);
        id = NextTraversalID();
        mRecountTargets = false;
    }
    return InterpretInternal(output, id, context);
}

bool FragmentGraph::SetTargetInputCount(OutParameter* output, int traversalId, bool reset) {
    ProcStack frames;
    std::vector<ProcFrame>& stack = *frames;
    // false: a fragment on the way is not procedural.
    auto enter = [&](OutParameter* out) {
        if (!out || out->TraversalID() == traversalId) return true;
        AProcFragment* f = AsProc(out->Parent());
        if (!f) return false;
        MarkOutputs(f, traversalId);
        stack.push_back({f, 0});
        return true;
    };
    if (!enter(output)) return false;
    while (!stack.empty()) {
        ProcFrame& top = stack.back();
        if (top.next >= top.fragment->InputCount()) {
            stack.pop_back();
            continue;
        }
        AProcFragment* f = top.fragment;
        InParameter* in = f->Input(top.next++);
        InParameter* shared = f->FindSharedInput(in);
        if (!shared) return false;
        OutParameter* source = shared->Connection();
        if (!source) continue;
        AFragmentParameter* effective = f->EffectiveInput(in);
        auto* target =
            effective ? dynamic_cast<OutParameter*>(effective->GetInterface(OutParameter::InterfaceID())) : nullptr;
        if (target && target->Type() == AParameter::Target)
            target->TargetUseCount(reset ? 0 : target->TargetUseCount() + 1);
        if (!enter(source)) return false;
    }
    return true;
}

bool FragmentGraph::InterpretInternal(OutParameter* output, int traversalId, void* context) {
    ProcStack frames;
    std::vector<ProcFrame>& stack = *frames;
    IScriptDebugHook* const hook = IScriptDebugHook::mDebugHook;
    // false: the pass fails here.
    auto enter = [&](OutParameter* out) {
        if (!out) return false;
        if (out->TraversalID() == traversalId) return true;
        AFragment* f = out->Parent();
        if (!f) return false;
        if (f->FragmentType() == eFragmentSelector) {
            InParameter* selector = f->Input(0);
            if (!selector) return false;
            if (FragmentGraph* parent = f->Parent(); parent && parent->Inputs().IndexOfName(selector->Name()) >= 0)
                if (InParameter* shared = parent->Input(selector->Name())) selector = shared;
            const long long k = selector->AsInt();
            // A negative selection is a missing branch, not branch 0.
            if (k < 0 || k + 1 >= f->InputCount()) return false;
            InParameter* branch = f->Input(static_cast<int>(k + 1));
            if (!branch || !branch->Connection() || !branch->Connection()->Parent()) return false;
            out = branch->Connection();
            f = out->Parent();
        }
        AProcFragment* proc = AsProc(f);
        if (!proc) return false;
        if (hook) hook->StartFragment(proc, context, out);
        MarkOutputs(proc, traversalId);
        stack.push_back({proc, 0});
        return true;
    };
    if (!enter(output)) return false;
    while (!stack.empty()) {
        ProcFrame& top = stack.back();
        AProcFragment* f = top.fragment;
        if (top.next < f->InputCount()) {
            InParameter* in = f->Input(top.next++);
            if (in && in->EvaluatedByOwner()) continue;
            InParameter* shared = f->FindSharedInput(in);
            if (!shared) return false;
            if (OutParameter* source = shared->Connection())
                if (!enter(source)) return false;
            continue;
        }
        stack.pop_back();
        IScriptDebugHook::CallStartProcedureForProcFragment(f, context);
        const bool ran = f->Run(context);
        if (hook) hook->EndFragment(f, context);
        if (!ran || !f->PostRun(context)) return false;
    }
    return true;
}

AFragmentParameter* FragmentGraph::EvaluateParameter(InParameter* input, void* context, bool newTraversal) {
    AFragment* owner = input ? input->Parent() : nullptr;
    if (!owner) return nullptr;
    InParameter* shared = owner->FindSharedInput(input);
    if (!shared) return nullptr;
    OutParameter* source = shared->Connection();
    if (!source) return owner->EffectiveInput(shared);
    if (!AsProc(source->Parent())) return nullptr;
    const int id = newTraversal ? NextTraversalID() : shared->TraversalID();
    return InterpretInternal(source, id, context) ? owner->EffectiveInput(shared) : nullptr;
}

}  // namespace VRX::Devices
