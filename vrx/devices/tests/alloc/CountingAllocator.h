#pragma once
// Allocation counting for the allocation-test program: while gCounting is
// set on a thread, every operator new of that thread (the libraries' too,
// the program exports its symbols) adds one to gAllocations.

namespace alloctest {
extern thread_local bool gCounting;
extern thread_local int gAllocations;

// Counts the allocations of the calling thread while f runs.
template <class F>
int CountAllocations(F&& f) {
    gAllocations = 0;
    gCounting = true;
    f();
    gCounting = false;
    return gAllocations;
}
}  // namespace alloctest
