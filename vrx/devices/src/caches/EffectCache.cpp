#include "vrx/devices/caches/EffectCache.h"

#include <memory>
#include <string>

#include "vrx/devices/effects/FragmentCompilers.h"
#include "vrx/devices/system/Sys.h"
#include "vrx/devices/system/VirtualDevice.h"

namespace VRX::Devices {

using VRX::Objects::Intern;
using VRX::Objects::KString;
using VRX::Objects::UString;
namespace Threads = VRX::Objects::Threads;

namespace {

bool Empty(const UString* s) {
    return !s || s->Length() == 0;
}

// The index of a technique in the effect's list (by pointer), or -1.
int TechniqueIndex(AFXEffect* effect, UString* technique) {
    const auto& techniques = effect->Techniques();
    for (size_t i = 0; i < techniques.size(); ++i)
        if (techniques[i] == technique) return static_cast<int>(i);
    return -1;
}

// Releases an effect nothing holds yet (its count is still zero).
void Drop(IRenderEffect* effect) {
    if (!effect) return;
    effect->AddRef();
    effect->ReleaseRef();
}

template <class Map>
Map* Remember(Map* map, VRX::Objects::_ArrayList<Map*, VRX::Objects::NoLifetime>& list, Threads::SpinMutex& lock) {
    lock.lock();
    list.Append(map);  // a list that cannot grow leaves the map unlisted
    lock.unlock();
    return map;
}

}  // namespace

// ---------------------------------------------------------------------------
// Material compiles

void collectNames(AFragment* fragment, int traversal, VRX::Objects::_ArrayList<OriginalName>& names) {
    if (!fragment) return;
    for (int i = 0; i < fragment->OutputCount(); ++i) fragment->Output(i)->TraversalMark(traversal);
    for (int i = fragment->InputCount() - 1; i >= 0; --i) {
        InParameter* input = fragment->Input(i);
        if (input->IsNotSharableParam()) names.Append(OriginalName{input, input->Name()});
        OutParameter* upstream = input->Connection();
        if (upstream && upstream->TraversalMark() != traversal) {
            upstream->TraversalMark(traversal);
            collectNames(upstream->Fragment(), traversal, names);
        }
    }
}

// ---------------------------------------------------------------------------
// Proxies

EffectCache::DeviceResourceProxy::DeviceResourceProxy(IDeviceResource* resource) : mResource(resource) {
    mResource->AddRef();
}

EffectCache::DeviceResourceProxy::~DeviceResourceProxy() {
    mResource->ReleaseRef();
}

UString* EffectCache::DeviceResourceProxy::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.EffectCache.DeviceResourceProxy");
    return id;
}

VRX::Objects::IBaseInterface* EffectCache::DeviceResourceProxy::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return ICacheableResource::GetInterface(name);
}

template <>
UString* EffectCache::EffectKeyResourceProxy::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.EffectCache.EffectKeyResourceProxy");
    return id;
}

template <>
UString* EffectCache::EffectBufferKeyResourceProxy::InterfaceID() {
    static UString* id = Intern(L"VRX.Devices.EffectCache.EffectBufferKeyResourceProxy");
    return id;
}

template <class Key>
VRX::Objects::IBaseInterface* EffectCache::KeyResourceProxy<Key>::GetInterface(UString* name) {
    if (name == InterfaceID()) return this;
    return DeviceResourceProxy::GetInterface(name);
}

template <class Key>
EffectCache::KeyResourceProxy<Key>::~KeyResourceProxy() {
    if (auto* cache = dynamic_cast<EffectCache*>(mResource->Owner())) cache->RemoveFromFactory(mKey);
}

template class EffectCache::KeyResourceProxy<EffectHashKey>;
template class EffectCache::KeyResourceProxy<EffectBufferHashKey>;

// ---------------------------------------------------------------------------
// EffectCache

EffectCache::EffectCache(AVirtualDevice* device)
    : OwningResourceCache(device), mFactory(new EffectHashMap), mBufferFactory(new EffectBufferHashMap) {
    Name(Intern(L"EffectCache"));
}

EffectCache::~EffectCache() {
    ErrorEffect(nullptr);
    Clear(nullptr);
    mFactory->ClearAll();
    mBufferFactory->ClearAll();
    for (int i = 0; i < mDeviceMaps.Count(); ++i) delete mDeviceMaps[i];
    for (int i = 0; i < mDeviceBufferMaps.Count(); ++i) delete mDeviceBufferMaps[i];
    mDeviceMaps.Clear();
    mDeviceBufferMaps.Clear();
    delete mBufferFactory;
    delete mFactory;
}

EffectHashMap* EffectCache::CreateDeviceEffectHashMap() {
    return Remember(new EffectHashMap, mDeviceMaps, mDeviceMapsLock);
}

EffectBufferHashMap* EffectCache::CreateDeviceEffectBufferHashMap() {
    return Remember(new EffectBufferHashMap, mDeviceBufferMaps, mDeviceBufferMapsLock);
}

EffectHashMap* EffectCache::DeviceMap(AVirtualDevice* device) {
    EffectHashMap* effects = nullptr;
    EffectBufferHashMap* buffers = nullptr;
    if (device) device->CreateFXCaches(effects, buffers);
    return effects;
}

EffectBufferHashMap* EffectCache::DeviceBufferMap(AVirtualDevice* device) {
    EffectHashMap* effects = nullptr;
    EffectBufferHashMap* buffers = nullptr;
    if (device) device->CreateFXCaches(effects, buffers);
    return buffers;
}

int EffectCache::Count() const {
    return static_cast<int>(mFactory->Count() + mBufferFactory->Count());
}

void EffectCache::ErrorEffect(IRenderEffect* effect) {
    if (effect && effect->VirtualDevice() != mDevice) return;
    if (effect == mErrorEffect) return;
    if (effect) effect->AddRef();
    IRenderEffect* old = mErrorEffect;
    mErrorEffect = effect;
    if (old) old->ReleaseRef();
}

// ---------------------------------------------------------------------------
// Device clones

template <class Key, class Map>
IRenderEffect* EffectCache::CloneIntoDevice(IRenderEffect* effect, Key& key, Map* map, AVirtualDevice* device) {
    if (!effect || !device || !map) return nullptr;
    IRenderEffect* clone = effect->CloneEffect(*device);
    if (!clone) return nullptr;
    if constexpr (std::is_same_v<Key, EffectHashKey>)
        clone->SetHashKey(key);
    else
        clone->SetBufferHashKey(key);
    clone->Name(effect->Name());
    if (auto* fx = dynamic_cast<AFXEffect*>(effect))
        if (auto* fxClone = dynamic_cast<AFXEffect*>(clone)) fxClone->SetTechnique(fx->GetActiveTechnique());
    IRenderEffect* stored = map->Add(key, clone);
    if (stored != clone) Drop(clone);
    return stored;
}

IRenderEffect* EffectCache::AddFXToDeviceCache(IRenderEffect* effect, EffectHashKey& key, AVirtualDevice* device) {
    return CloneIntoDevice(effect, key, DeviceMap(device), device);
}

IRenderEffect* EffectCache::AddFXToDeviceCache(IRenderEffect* effect, EffectBufferHashKey& key,
                                               AVirtualDevice* device) {
    return CloneIntoDevice(effect, key, DeviceBufferMap(device), device);
}

// ---------------------------------------------------------------------------
// Making effects

IRenderEffect* EffectCache::MakeStockEffect(UString* name, AVirtualDevice* device) {
    // The stock effects, in the order of their table. A row answers null
    // until its effect class is part of the library.
    static const wchar_t* const kStockNames[] = {
        L"Stock_BasicMaterial", L"Stock_BasicMaterialExtraLights", L"Stock_Solid",
        L"Stock_SolidT",        L"Stock_DepthMap",                L"Stock_SymbolSet",
        L"Stock_Zebra",         L"Stock_Gooch",                   L"Stock_Hatch",
        L"Stock_Layered",       L"Stock_Gradient",                L"Stock_Line",
        L"Stock_SolidLineSegment", L"Stock_SolidPolyline",        L"Stock_PatternedLineSegment",
        L"Stock_PatternedPolyline",
    };
    static UString* const kLine = Intern(L"Stock_Line");
    static UString* const kGL = Intern(L"VirtualDeviceGL");
    for (const wchar_t* stock : kStockNames) {
        if (Intern(stock) != name) continue;
        if (name == kLine) {
            const ACreationParameters* p = device->CreationParameters();
            if (p && p->mClassName == kGL) return nullptr;
        }
        return nullptr;
    }
    return nullptr;
}

void EffectCache::GiveKey(IRenderEffect* effect, const EffectHashKey& key) {
    effect->SetHashKey(key);
}

void EffectCache::GiveKey(IRenderEffect* effect, const EffectBufferHashKey& key) {
    effect->SetBufferHashKey(key);
}

template <class Key, class Make>
IRenderEffect* EffectCache::LookUpOrMake(Key& key, AVirtualDevice* device, bool failWithErrorEffect, Make make) {
    Threads::Lock lock(mMutex);
    if (auto* map = MapOf(device, &key))
        if (IRenderEffect* hit = map->Find(key)) return hit;
    if (IRenderEffect* factory = FactoryOf(&key)->Find(key)) return AddFXToDeviceCache(factory, key, device);
    IRenderEffect* made = make();
    if (!made) return failWithErrorEffect ? mErrorEffect : nullptr;
    GiveKey(made, key);
    return AddFXToDeviceCache(FactoryOf(&key)->Add(key, made), key, device);
}

IRenderEffect* EffectCache::Acquire(UString* name, AVirtualDevice* device) {
    if (Empty(name)) return nullptr;
    device = Target(device);
    if (!device) return nullptr;
    EffectHashKey key(name, nullptr, nullptr, 0, kEffectKeyVariant);
    return LookUpOrMake(key, device, false, [&]() -> IRenderEffect* {
        IRenderEffect* made = MakeStockEffect(name, device);
        if (made) made->Name(name);
        return made;
    });
}

IRenderEffect* EffectCache::Acquire(UString* name, const KString& path, UString* technique, ShaderMacro* macros,
                                    unsigned int count, AVirtualDevice* device) {
    if (Empty(name)) return nullptr;
    device = Target(device);
    if (!device) return nullptr;
    EffectHashKey key(name, technique, macros, count, kEffectKeyVariant);
    return LookUpOrMake(key, device, true, [&]() -> IRenderEffect* {
        IRenderEffect* made = dynamic_cast<IRenderEffect*>(device->NewFXEffect(path, macros, count));
        if (!made || !technique) return made;
        auto* fx = dynamic_cast<AFXEffect*>(made);
        const int index = fx ? TechniqueIndex(fx, technique) : -1;
        if (index < 0) {
            Drop(made);
            return nullptr;
        }
        fx->SetTechnique(static_cast<unsigned int>(index));
        return made;
    });
}

IRenderEffect* EffectCache::Acquire(const void* source, unsigned int length, UString* technique,
                                    ShaderMacro* macros, unsigned int count, AVirtualDevice* device) {
    if (!source || length == 0) return nullptr;
    device = Target(device);
    if (!device) return nullptr;
    EffectBufferHashKey key(source, length, technique, macros, count, kEffectKeyVariant, true);
    return LookUpOrMake(key, device, true, [&]() -> IRenderEffect* {
        IRenderEffect* made = dynamic_cast<IRenderEffect*>(device->NewFXEffect(source, length, macros, count));
        if (!made || !technique) return made;
        auto* fx = dynamic_cast<AFXEffect*>(made);
        const int index = fx ? TechniqueIndex(fx, technique) : -1;
        if (index >= 0) {
            fx->SetTechnique(static_cast<unsigned int>(index));
        } else {
            Sys::Warning(L"Unable to find the specified technique.", technique->Text());
            // An index no effect has: the effect keeps its technique.
            if (fx) fx->SetTechnique(~0u);
        }
        return made;
    });
}

namespace {

// The instance key's narrow text followed by the scheme key, at most 256
// characters, interned.
VRX::Objects::UStringA* ShaderNameOf(UString* instanceKey, UString* schemeKey) {
    std::string name;
    for (const UString* part : {instanceKey, schemeKey})
        if (part)
            for (const wchar_t* c = part->Text(); *c; ++c) name += static_cast<char>(*c);
    if (name.size() > 256) name.resize(256);
    return VRX::Objects::InternA(name.c_str());
}

template <class Compiler>
void GiveInstancing(Compiler& compiler, MaterialInstance* instance, SelectorValues& values) {
    compiler.Instanced(instance->InstancedFlag(values));
    for (int i = 0; i < 3; ++i) compiler.InstancingFragment(i, instance->InstancingFragment(i));
}

}  // namespace

IRenderEffect* EffectCache::CompileMaterial(MaterialInstance* instance, const AFragmentEffectInstance& effectInstance,
                                            GraphicScheme* scheme, ShaderStageSet* stageSet,
                                            VRX::Objects::UStringA* shaderName, AVirtualDevice* device,
                                            std::string& errors) {
    VRX::Objects::_ArrayList<InParameter*, VRX::Objects::NoLifetime> connected;
    AFragment* root = scheme->ConnectFragments(instance, connected);
    VRX::Objects::_ArrayList<OriginalName> names;
    collectNames(root, ++FragmentGraph::mTraversalID, names);

    IRenderEffect* made = nullptr;
    VRX::Objects::AutoPtr<FragmentGraph> graph(new FragmentGraph());
    SelectorValues& values = effectInstance.Values();
    if (Sys::mfragmentCompilerVersion == 1) {
        ShaderStageCompiler::mIncludePlaneClipping = effectInstance.PlaneClipping();
        ShaderStageCompiler compiler(*device);
        GiveInstancing(compiler, instance, values);
        if (root) graph->AddGraph(root->Output(0), false);
        if (compiler.SetupShaderStages(graph->Output(0), stageSet, shaderName) && compiler.Compile())
            made = compiler.ToEffect(nullptr, 0);
        errors = compiler.Errors();
    } else {
        FragmentCompiler::mIncludePlaneClipping = effectInstance.PlaneClipping();
        FragmentCompiler compiler(*device);
        GiveInstancing(compiler, instance, values);
        compiler.MultiDraw(instance->MultiDrawFlag(values));
        if (root) graph->AddGraph(root->Output(0), false);
        compiler.CompileShader(3, true, shaderName, graph->Output(0));
        made = compiler.ToEffect(nullptr, 0);
        errors = compiler.Errors(9);
    }
    scheme->DisconnectFragments(graph.Get(), connected);
    graph.Reset();

    for (int i = names.Count() - 1; i >= 0; --i) {
        names[i].mParameter->IsNotSharableParam(true);
        names[i].mParameter->Name(names[i].mName);
    }
    return made;
}

IRenderEffect* EffectCache::Acquire(MaterialInstance* instance, const AFragmentEffectInstance& effectInstance,
                                    GraphicScheme* scheme, ShaderStageSet* stageSet, AVirtualDevice* device) {
    device = Target(device);
    if (!instance || !scheme || !device || !mDevice) return nullptr;
    const int revision = mDevice->RealDevice()->LightSetupRevision();
    UString* schemeKey = scheme->ActivateCompositeKey();
    UString* instanceKey = effectInstance.Key(revision, *instance, Empty(schemeKey) ? nullptr : device);
    if (stageSet) {
        stageSet->UpdateCompositeKey(device->RealDevice()->LightSetupRevision());
        UString* stages = stageSet->CompositeKey();
        if (!Empty(stages)) {
            std::wstring joined = schemeKey ? schemeKey->Text() : L"";
            joined += L"_";
            joined += stages->Text();
            schemeKey = Intern(joined.c_str());
        }
    }
    EffectHashKey key(schemeKey, instanceKey, nullptr, 0, kEffectKeyVariant);
    return LookUpOrMake(key, device, false, [&]() -> IRenderEffect* {
        instance->SetSelectors(effectInstance.Values());
        if (!instance->ShaderFragment()) return nullptr;
        if (Sys::mfragmentCompilerVersion != 0 && Sys::mfragmentCompilerVersion != 1) {
            Sys::Error(L"Unknown fragment compiler version.");
            return nullptr;
        }
        std::string errors;
        IRenderEffect* made =
            CompileMaterial(instance, effectInstance, scheme, stageSet, ShaderNameOf(instanceKey, schemeKey), device, errors);
        if (made) return made;
        if (!errors.empty()) {
            const std::wstring wide(errors.begin(), errors.end());
            Sys::Warning(L"Fragment compiler errors.", wide.c_str());
        }
        return mErrorEffect;
    });
}

IRenderEffect* EffectCache::Acquire(AFragment* fragment, UString* name, AVirtualDevice* device) {
    if (!fragment) return nullptr;
    if (!name) name = fragment->Name();
    if (Empty(name)) return nullptr;
    device = Target(device);
    if (!device) return nullptr;
    EffectHashKey key(name, nullptr, nullptr, 0, kEffectKeyVariant);
    return LookUpOrMake(key, device, false, [&]() -> IRenderEffect* {
        auto* made = new AFragmentEffect(*device);
        made->Initialize(fragment, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr);
        made->Name(name);
        return made;
    });
}

IRenderEffect* EffectCache::Acquire(IRenderEffect* effect, AVirtualDevice* device) {
    if (!effect || !device) return nullptr;
    if (effect->VirtualDevice() == device) return effect;
    Threads::Lock lock(mMutex);
    auto* fx = dynamic_cast<AFXEffect*>(effect);
    const EffectHashKey* stored = effect->GetHashKey();
    if (!fx) {
        EffectHashKey key(stored ? stored->Name() : nullptr, nullptr, nullptr, 0, kEffectKeyVariant);
        if (EffectHashMap* map = DeviceMap(device))
            if (IRenderEffect* hit = map->Find(key)) return hit;
        IRenderEffect* factory = mFactory->Find(key);
        if (!factory) factory = mFactory->Add(key, effect);
        return AddFXToDeviceCache(factory, key, device);
    }
    const EffectBufferHashKey* buffer = effect->GetBufferHashKey();
    if (buffer && buffer->Data()) {
        EffectBufferHashKey key(*buffer);
        if (EffectBufferHashMap* map = DeviceBufferMap(device))
            if (IRenderEffect* hit = map->Find(key)) return hit;
        return AddFXToDeviceCache(effect, key, device);
    }
    if (stored && stored->Name()) {
        EffectHashKey key(*stored);
        if (EffectHashMap* map = DeviceMap(device))
            if (IRenderEffect* hit = map->Find(key)) return hit;
        return AddFXToDeviceCache(effect, key, device);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Look-ups, registration and removal

IRenderEffect* EffectCache::Find(UString* name, UString* technique, ShaderMacro* macros, unsigned int count,
                                 AVirtualDevice*) {
    return mFactory->Find(EffectHashKey(name, technique, macros, count, kEffectKeyVariant));
}

IRenderEffect* EffectCache::Find(const void* source, unsigned int length, UString* technique, ShaderMacro* macros,
                                 unsigned int count, AVirtualDevice* device) {
    EffectBufferHashMap* map = DeviceBufferMap(Target(device));
    if (!map) return nullptr;
    return map->Find(EffectBufferHashKey(source, length, technique, macros, count, kEffectKeyVariant, true));
}

EffectHashMap* EffectCache::MapOf(AVirtualDevice* device, const EffectHashKey*) {
    return DeviceMap(device);
}

EffectBufferHashMap* EffectCache::MapOf(AVirtualDevice* device, const EffectBufferHashKey*) {
    return DeviceBufferMap(device);
}

template <class Key>
bool EffectCache::AddKeyed(IRenderEffect** effect, Key& key) {
    if (!effect || !*effect) return false;
    AVirtualDevice* device = (*effect)->VirtualDevice();
    if (auto* map = MapOf(device, &key))
        if (IRenderEffect* hit = map->Find(key)) {
            *effect = hit;
            return true;
        }
    *effect = AddFXToDeviceCache(FactoryOf(&key)->Add(key, *effect), key, device);
    return true;
}

template <class Key>
bool EffectCache::AddKeyedToFactory(IRenderEffect** effect, Key& key) {
    if (!effect || !*effect) return false;
    *effect = FactoryOf(&key)->Add(key, *effect);
    return true;
}

template <class Key>
bool EffectCache::RemoveKeyed(const Key& key, AVirtualDevice* device) {
    Threads::Lock lock(mMutex);
    const bool fromDevice = RemoveFXFromDeviceCache(key, device);
    const bool fromFactory = RemoveFromFactory(key);
    return fromDevice || fromFactory;
}

bool EffectCache::Add(IRenderEffect** effect, EffectHashKey& key) {
    return AddKeyed(effect, key);
}

bool EffectCache::Add(IRenderEffect** effect, EffectBufferHashKey& key) {
    return AddKeyed(effect, key);
}

bool EffectCache::AddToFactory(IRenderEffect** effect, EffectHashKey& key) {
    return AddKeyedToFactory(effect, key);
}

bool EffectCache::AddToFactory(IRenderEffect** effect, EffectBufferHashKey& key) {
    return AddKeyedToFactory(effect, key);
}

bool EffectCache::RemoveFXFromDeviceCache(const EffectHashKey& key, AVirtualDevice* device) {
    EffectHashMap* map = DeviceMap(Target(device));
    return map && map->Remove(key);
}

bool EffectCache::RemoveFXFromDeviceCache(const EffectBufferHashKey& key, AVirtualDevice* device) {
    EffectBufferHashMap* map = DeviceBufferMap(Target(device));
    return map && map->Remove(key);
}

bool EffectCache::RemoveFromFactory(const EffectHashKey& key) {
    return mFactory->Remove(key);
}

bool EffectCache::RemoveFromFactory(const EffectBufferHashKey& key) {
    return mBufferFactory->Remove(key);
}

bool EffectCache::RemoveEffect(UString* name, UString* technique, ShaderMacro* macros, unsigned int count,
                               AVirtualDevice* device) {
    if (Empty(name)) return false;
    return RemoveKeyed(EffectHashKey(name, technique, macros, count, kEffectKeyVariant), device);
}

bool EffectCache::RemoveEffect(const void* source, unsigned int length, UString* technique, ShaderMacro* macros,
                               unsigned int count, AVirtualDevice* device) {
    if (!source || length == 0) return false;
    return RemoveKeyed(EffectBufferHashKey(source, length, technique, macros, count, kEffectKeyVariant, true), device);
}

void EffectCache::ClearCacheAndFactory() {
    Clear(nullptr);
    mFactory->ClearAll();
    mBufferFactory->ClearAll();
    mDeviceMapsLock.lock();
    for (int i = 0; i < mDeviceMaps.Count(); ++i) mDeviceMaps[i]->ClearAll();
    mDeviceMapsLock.unlock();
    mDeviceBufferMapsLock.lock();
    for (int i = 0; i < mDeviceBufferMaps.Count(); ++i) mDeviceBufferMaps[i]->ClearAll();
    mDeviceBufferMapsLock.unlock();
}

// ---------------------------------------------------------------------------
// Acquire functions

namespace {

EffectCache* EffectsOf(AVirtualDevice* device) {
    DevCacheManager* manager = device ? device->RealDevice()->CacheManager() : nullptr;
    return manager ? manager->Effects() : nullptr;
}

}  // namespace

IRenderEffect* AcquireEffect(AVirtualDevice* device, UString* name) {
    EffectCache* cache = EffectsOf(device);
    return cache ? cache->Acquire(name, device) : nullptr;
}

IRenderEffect* AcquireEffect(AVirtualDevice* device, UString* name, const KString& file, UString* key,
                             ShaderMacro* macros, unsigned int count) {
    EffectCache* cache = EffectsOf(device);
    return cache ? cache->Acquire(name, file, key, macros, count, device) : nullptr;
}

IRenderEffect* AcquireEffect(AVirtualDevice* device, const void* text, unsigned int length, UString* name,
                             ShaderMacro* macros, unsigned int count) {
    EffectCache* cache = EffectsOf(device);
    return cache ? cache->Acquire(text, length, name, macros, count, device) : nullptr;
}

IRenderEffect* AcquireEffect(AVirtualDevice* device, MaterialInstance* instance,
                             const AFragmentEffectInstance& effectInstance, GraphicScheme* scheme) {
    EffectCache* cache = EffectsOf(device);
    return cache ? cache->Acquire(instance, effectInstance, scheme, nullptr, device) : nullptr;
}

namespace {

// The subfolder of a device's precompiled effects.
UString* CompiledSubfolder(AVirtualDevice* device) {
    static UString* dx9sw = Intern(L"VirtualDeviceDx9SW");
    static UString* dx9 = Intern(L"VirtualDeviceDx9");
    static UString* dx11 = Intern(L"VirtualDeviceDx11");
    static UString* dx10 = Intern(L"VirtualDeviceDx10");
    UString* name = device->Name();
    if (name == dx9sw) return dx9;
    if (name == dx11) return dx10;
    return name;
}

}  // namespace

IRenderEffect* AcquireEffect(AVirtualDevice* device, UString* name, VRX::Objects::_ArrayList<ShaderMacro>& macros,
                             UString* key, UString* folder) {
    EffectCache* cache = EffectsOf(device);
    if (!cache || Empty(name)) return nullptr;
    ShaderMacro* array = macros.Count() > 0 ? &macros[0] : nullptr;
    const unsigned int count = static_cast<unsigned int>(macros.Count());
    if (IRenderEffect* made = cache->Find(name, key, array, count, device)) return made;

    KString path(name->Text());
    if (!device->ResolveEffectFileName(path)) return nullptr;
    if (folder) {
        UString* subfolder = CompiledSubfolder(device);
        path = KString(folder->Text()) + KString(subfolder ? subfolder->Text() : L"") + L"/" + path;
    }
    KString compiled = path + L"o";
    if (IFileHandler* files = Sys::FileHandler()) {
        std::unique_ptr<KString> found(files->FindFile(&compiled, kFindInShaderPaths));
        if (found) {
            IRenderEffect* effect = cache->Acquire(name, compiled, key, nullptr, 0, device);
            if (effect) return effect;
        }
    }
    return cache->Acquire(name, path, key, array, count, device);
}

}  // namespace VRX::Devices
