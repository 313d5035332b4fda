// Class-level heap operators: a hidden word before each object names the
// allocator that served it (null: the C heap).

#include "vrx/objects/HeapOperators.h"

#include <cstdlib>
#include <new>

#include "vrx/objects/Allocators.h"
#include "vrx/objects/ObjModel.h"

namespace VRX::Objects {

void* HeapOperators::AllocateWithHeader(IMemoryAllocator* allocator, std::size_t size, const char* file, int line) {
    if (!allocator) {
        void* block = std::malloc(size + 8);
        // A null block cannot be handed to a constructor: raise the standard
        // out-of-memory exception instead of returning null.
        if (!block) throw std::bad_alloc();
        void** header = static_cast<void**>(block);
        *header = nullptr;
        return static_cast<char*>(block) + 8;
    }
    const std::size_t pad = HeaderPad(allocator->Alignment());
    void* block = file ? allocator->Allocate(size + pad, file, line) : allocator->Allocate(size + pad);
    if (!block) throw std::bad_alloc();
    char* object = static_cast<char*>(block) + pad;
    reinterpret_cast<IMemoryAllocator**>(object)[-1] = allocator;
    return object;
}

void HeapOperators::FreeWithHeader(void* p) noexcept {
    if (!p) return;
    IMemoryAllocator* allocator = reinterpret_cast<IMemoryAllocator**>(p)[-1];
    if (!allocator) {
        std::free(static_cast<char*>(p) - 8);
        return;
    }
    allocator->Deallocate(static_cast<char*>(p) - HeaderPad(allocator->Alignment()));
}

void* HeapOperators::operator new(std::size_t size) {
    return AllocateWithHeader(ObjModel::mDefaultAllocator, size, nullptr, 0);
}
void* HeapOperators::operator new[](std::size_t size) {
    return AllocateWithHeader(ObjModel::mDefaultAllocator, size, nullptr, 0);
}
void* HeapOperators::operator new(std::size_t size, const char* file, int line) {
    return AllocateWithHeader(ObjModel::mDefaultAllocator, size, file ? file : "", line);
}
void* HeapOperators::operator new[](std::size_t size, const char* file, int line) {
    return AllocateWithHeader(ObjModel::mDefaultAllocator, size, file ? file : "", line);
}

void* HeapOperators::operator new(std::size_t size, IMemoryAllocator* allocator) {
    return AllocateWithHeader(allocator, size, nullptr, 0);
}
void* HeapOperators::operator new(std::size_t size, IMemoryAllocator* allocator, const char* file, int line) {
    return AllocateWithHeader(allocator, size, file ? file : "", line);
}
void HeapOperators::operator delete(void* p, IMemoryAllocator*) noexcept { FreeWithHeader(p); }
void HeapOperators::operator delete(void* p, IMemoryAllocator*, const char*, int) noexcept { FreeWithHeader(p); }

void HeapOperators::operator delete(void* p) noexcept { FreeWithHeader(p); }
void HeapOperators::operator delete[](void* p) noexcept { FreeWithHeader(p); }
void HeapOperators::operator delete(void* p, IMemoryAllocator&) noexcept { FreeWithHeader(p); }
void HeapOperators::operator delete(void* p, const char*, int) noexcept { FreeWithHeader(p); }
void HeapOperators::operator delete[](void* p, const char*, int) noexcept { FreeWithHeader(p); }

void VRXDelete(void* p) noexcept { HeapOperators::FreeWithHeader(p); }

}  // namespace VRX::Objects

using VRX::Objects::HeapOperators;
using VRX::Objects::IMemoryAllocator;

void* operator new(std::size_t size, IMemoryAllocator* allocator) {
    return HeapOperators::AllocateWithHeader(allocator, size, nullptr, 0);
}
void* operator new(std::size_t size, IMemoryAllocator* allocator, const char* file, int line) {
    return HeapOperators::AllocateWithHeader(allocator, size, file ? file : "", line);
}
void* operator new[](std::size_t size, IMemoryAllocator* allocator) {
    return HeapOperators::AllocateWithHeader(allocator, size, nullptr, 0);
}
void operator delete(void* p, IMemoryAllocator*) noexcept { HeapOperators::FreeWithHeader(p); }
void operator delete(void* p, IMemoryAllocator*, const char*, int) noexcept { HeapOperators::FreeWithHeader(p); }
void operator delete[](void* p, IMemoryAllocator*) noexcept { HeapOperators::FreeWithHeader(p); }
