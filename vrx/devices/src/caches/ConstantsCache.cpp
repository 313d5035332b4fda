#include "vrx/devices/caches/ConstantsCache.h"

#include <strings.h>

#include <string>

using namespace VRX::Objects;

namespace VRX::Devices {

ConstantsCache::ConstantsCache(AVirtualDevice* device) : OwningResourceCache(device) {
    Name(Intern(L"ConstantsCache"));
}

ConstantsCache::~ConstantsCache() {
    Threads::Lock lock(mMutex);
    for (auto& entry : mBuffers) entry.second->ReleaseRef();
    mBuffers.clear();
    delete mParameterTarget;
    mParameterTarget = nullptr;
}

void ConstantsCache::ParameterTarget(IParameterTarget* target) {
    Threads::Lock lock(mMutex);
    if (target == mParameterTarget) return;
    delete mParameterTarget;
    mParameterTarget = target;
}

int ConstantsCache::UpdateGroupOf(const char* name) {
    static const struct {
        const char* prefix;
        int group;
    } kGroups[] = {
        {"_VRX_SCENE", AConstantBuffer::eScene},   {"_VRX_FRAME", AConstantBuffer::eFrame},
        {"_VRX_FRAMELOC", AConstantBuffer::eFrameLocal}, {"_VRX_EFFECT", AConstantBuffer::eEffect},
        {"_VRX_OBJ", AConstantBuffer::eObject},    {"_VRX_CUSTOM", AConstantBuffer::eCustom},
    };
    if (!name) return -1;
    std::string part(name);
    for (;;) {
        const std::string::size_type cut = part.rfind('_');
        if (cut == std::string::npos) return -1;
        part.resize(cut);
        for (const auto& g : kGroups)
            if (strcasecmp(part.c_str(), g.prefix) == 0) return g.group;
    }
}

AConstantBuffer* ConstantsCache::AcquireInternal(const char* name) {
    const int group = UpdateGroupOf(name);
    if (group < 0) return nullptr;
    UString* key = AConstantBuffer::InternName(name);
    if (!key) return nullptr;
    Threads::Lock lock(mMutex);
    auto found = mBuffers.find(key);
    if (found != mBuffers.end()) {
        found->second->AddRef();
        return found->second;
    }
    auto* buffer = new AConstantBuffer(name, static_cast<AConstantBuffer::eUpdateFrequency>(group));
    buffer->AddRef();  // the map's
    buffer->AddRef();  // the caller's
    buffer->mSetter = mParameterTarget;
    mBuffers.emplace(key, buffer);
    return buffer;
}

AConstantBuffer* ConstantsCache::Find(unsigned int hash) const {
    Threads::Lock lock(mMutex);
    for (const auto& entry : mBuffers)
        if (entry.first->HashCode() == hash) return entry.second;
    return nullptr;
}

void ConstantsCache::Release(AConstantBuffer* buffer) {
    if (!buffer) return;
    Threads::Lock lock(mMutex);
    auto found = mBuffers.find(buffer->Name());
    if (found == mBuffers.end() || found->second != buffer) return;
    if (buffer->RefCount() < 2) mBuffers.erase(found);
    buffer->ReleaseRef();
}

int ConstantsCache::BufferCount() const {
    Threads::Lock lock(mMutex);
    return static_cast<int>(mBuffers.size());
}

}  // namespace VRX::Devices
