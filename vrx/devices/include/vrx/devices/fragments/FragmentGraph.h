#pragma once
// The fragment graph: a fragment made of member fragments whose outputs feed
// each other's inputs. Its inputs are the unconnected member inputs gathered
// by name, its outputs the member outputs callers exposed; one output is the
// root. Graphs of procedural fragments can be interpreted on the CPU.

#include <atomic>

#include "vrx/devices/fragments/Fragments.h"
#include "vrx/objects/ObjectBases.h"

namespace VRX::Devices {

// Walks a member list; starts on the first member.
class FragmentIterator : public VRX::Objects::IIterator, public VRX::Objects::HeapOperators {
public:
    FragmentIterator(FragmentList* list, bool ownsList) : mList(list), mOwnsList(ownsList) {}
    FragmentIterator(const FragmentIterator&) = delete;
    FragmentIterator& operator=(const FragmentIterator&) = delete;
    ~FragmentIterator() override {
        if (mOwnsList) delete mList;
    }
    void Reset() override { mIndex = 0; }
    bool MoveNext() override { return ++mIndex < mList->Count(); }
    VRX::Objects::IBaseInterface* Next() override;
    VRX::Objects::IBaseInterface* Current() override;
    // The member at the position, or null.
    AFragment* CurrentFragment() const {
        return mIndex >= 0 && mIndex < mList->Count() ? (*mList)[mIndex] : nullptr;
    }

private:
    FragmentList* mList;
    int mIndex = 0;
    bool mOwnsList;
};

// A connection held until a whole graph document is read: one reference on
// each end.
class Connection {
public:
    Connection(InParameter* input, OutParameter* output);
    Connection(const Connection& other) : Connection(other.mInput, other.mOutput) {}
    Connection& operator=(const Connection& other);
    ~Connection();
    bool operator==(const Connection& other) const { return mInput == other.mInput && mOutput == other.mOutput; }
    InParameter* mInput = nullptr;
    OutParameter* mOutput = nullptr;
};

// Through this an outside debugger follows the interpretation of graphs.
class IScriptDebugHook {
public:
    virtual ~IScriptDebugHook() = default;
    virtual void StartFragment(AProcFragment* fragment, void* context, OutParameter* output) = 0;
    virtual void StartProcedure(AProcFragment* fragment, void* context) = 0;
    // Script fragments call it for each command of their script.
    virtual void RunCommand(AProcFragment* fragment, void* context, int command, bool) = 0;
    virtual void EndFragment(AProcFragment* fragment, void* context) = 0;

    // Reports the start of a procedure unless the fragment is a script
    // fragment (which reports its own).
    static void CallStartProcedureForProcFragment(AProcFragment* fragment, void* context);
    // Set by the fragment debugger while a debugger is attached; not owned.
    static IScriptDebugHook* mDebugHook;
};

class FragmentGraph : public AFragment {
public:
    using InputList = VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime>;

    FragmentGraph();
    // Clones of the members, connected as in the source; graph inputs and
    // outputs are the clones' parameters of the same names.
    FragmentGraph(const FragmentGraph& source);
    ~FragmentGraph() override;

    static UString* InterfaceID();
    IBaseInterface* GetInterface(UString* id) override;
    UString* ClassName() const override { return InterfaceID(); }
    UString* SuperClass() const override;
    EFragmentType FragmentType() const override { return mFragmentType; }
    // A graph is always of the graph kind.
    void FragmentType(EFragmentType type) override {
        if (type == eFragmentGraph) mFragmentType = type;
    }
    VRX::Objects::IClone* Clone() const override { return new FragmentGraph(*this); }
    VRX::Objects::IIterator* GetFragments() override { return new FragmentIterator(&mFragments, false); }
    // The graph document: members by name and prototype, connections,
    // inputs with their values, outputs. A graph or member without a name
    // writes nothing (with a warning for the member).
    void ToXML(VRX::Objects::StringBuilderA& out) const override;
    // Adds what a graph document holds; false on a fatal fault (warned).
    bool FromXML(VRX::Objects::StringBuilderA& text) override;
    // One parameter line; answers the member holding the parameter.
    AFragment* FragmentParamToXml(AFragmentParameter* p, VRX::Objects::StringBuilderA& out) const;
    void InputParamToXml(InParameter* input, VRX::Objects::StringBuilderA& out) const;
    // The graph input a property line describes, or null (warned).
    InParameter* XmlToInputParam(const char* typeName, UString* name, const std::string& ref);
    virtual bool Initialize();
    virtual void PreRun() {}
    virtual void PostRun() {}

    // Severs every member's connections (a member graph keeps its inside),
    // drops the graph inputs and outputs, the members and the root.
    void Clear();

    // Membership.
    int AddFragment(AFragment* fragment);
    // A clone of the factory's prototype of that name; -1 when there is none.
    int AddFragment(UString* name);
    void RemoveFragment(AFragment* fragment, bool disconnect);
    void RemoveFragmentAt(int index, bool disconnect);
    AFragment* Fragment(UString* name) const;
    int IndexOf(UString* name) const;
    int FragmentCount() const { return mFragments.Count(); }
    AFragment* FragmentAt(int i) const { return i >= 0 && i < mFragments.Count() ? mFragments[i] : nullptr; }
    bool Contains(AFragment* fragment) const { return mFragments.IndexOf(fragment) >= 0; }
    // Takes out the members upstream of the inputs (which the caller
    // disconnects next).
    void RemoveDisconnectedFragments(const InputList& inputs);

    // Connections. Warns and connects nothing on a script/non-script mix or
    // unequal types (a float4 output may feed a float3 input).
    static void Connect(OutParameter* output, InParameter* input);
    void Connect(UString* sourceFragment, UString* sourceOutput, UString* targetFragment, UString* targetInput);
    static void Disconnect(InParameter* input);
    static void Disconnect(OutParameter* output);

    // Sub-graphs, graph inputs and the root.
    bool AddGraph(OutParameter* output, bool keepNames);
    void SetRoot(OutParameter* output, bool rebuild, bool keepNames);
    void RescanInputs(bool keepNames, bool recurse);
    bool TraverseAndBuild(OutParameter* output, int traversalId, bool keepNames);
    AFragment* RootFragment() const { return mRootFragment; }
    OutParameter* RootOutput() const { return mRootOutput; }
    bool IsInitialized() const { return mInitialized; }
    bool RecountTargets() const { return mRecountTargets; }

    // Interpretation of procedural members on the CPU.
    bool Interpret(void* context);
    bool Interpret(OutParameter* output, void* context);
    static bool SetTargetInputCount(OutParameter* output, int traversalId, bool reset);
    static bool InterpretInternal(OutParameter* output, int traversalId, void* context);
    static AFragmentParameter* EvaluateParameter(InParameter* input, void* context, bool newTraversal);

    // The id of a new walk: the counter's next value, going on at 1 after
    // the largest int so no walk ever takes the unvisited mark -1.
    static int NextTraversalID();
    static std::atomic<int> mTraversalID;

private:
    void Adopt(AFragment* member);
    void Release(AFragment* member);
    void CollectInput(AFragment* member, InParameter* input, bool keepNames);
    static void Sever(AFragment* member, bool keepDuplicates);
    OutParameter* ClimbRoot(OutParameter* output, AFragment*& root);

    FragmentList mFragments;
    AFragment* mRootFragment = nullptr;  // one reference
    OutParameter* mRootOutput = nullptr;  // one reference
    bool mInitialized = false;
    bool mRecountTargets = true;
    FragmentList mDisconnected;
};

}  // namespace VRX::Devices
