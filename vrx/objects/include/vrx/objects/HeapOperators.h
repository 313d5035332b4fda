#pragma once
// Class-level heap operators of the graphics object model.
//
// Every block handed out by these operators carries a hidden 8-byte word just
// before the object: the allocator that served the block, or null for the C
// heap. Any delete form reads that word to give the block back to the right
// place, whatever form made it.

#include <cstddef>

namespace VRX::Objects {

class IMemoryAllocator;

class HeapOperators {
public:
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void* operator new(std::size_t size, const char* file, int line);
    static void* operator new[](std::size_t size, const char* file, int line);
    // Explicit allocator (null: the C heap), as the global forms below.
    static void* operator new(std::size_t size, IMemoryAllocator* allocator);
    static void* operator new(std::size_t size, IMemoryAllocator* allocator, const char* file, int line);

    static void operator delete(void* p) noexcept;
    static void operator delete[](void* p) noexcept;
    static void operator delete(void* p, IMemoryAllocator& allocator) noexcept;
    static void operator delete(void* p, const char* file, int line) noexcept;
    static void operator delete[](void* p, const char* file, int line) noexcept;
    static void operator delete(void* p, IMemoryAllocator* allocator) noexcept;
    static void operator delete(void* p, IMemoryAllocator* allocator, const char* file, int line) noexcept;

    // Shared implementation of every new form: allocator null means the C heap.
    static void* AllocateWithHeader(IMemoryAllocator* allocator, std::size_t size,
                                    const char* file, int line);
    // Shared implementation of every delete form.
    static void FreeWithHeader(void* p) noexcept;
    // Bytes placed before the object for an allocator of the given alignment.
    static std::size_t HeaderPad(std::size_t alignment) noexcept {
        return (alignment + 7) & (0 - alignment);
    }
};

// Frees a block made by any of the class or global allocator new forms.
void VRXDelete(void* p) noexcept;

}  // namespace VRX::Objects

// Global forms that name the allocator explicitly; a null allocator means the
// C heap. Blocks are freed with any HeapOperators delete form or VRXDelete.
void* operator new(std::size_t size, VRX::Objects::IMemoryAllocator* allocator);
void* operator new(std::size_t size, VRX::Objects::IMemoryAllocator* allocator,
                   const char* file, int line);
void* operator new[](std::size_t size, VRX::Objects::IMemoryAllocator* allocator);
void operator delete(void* p, VRX::Objects::IMemoryAllocator* allocator) noexcept;
void operator delete(void* p, VRX::Objects::IMemoryAllocator* allocator,
                     const char* file, int line) noexcept;
void operator delete[](void* p, VRX::Objects::IMemoryAllocator* allocator) noexcept;
