#pragma once
// Memory freed by the program is kept by the C library's heap for later allocations; after a
// burst of large ones (the arrays of a long sweep, the pictures of a print preview) the process
// would keep it for good.
namespace platform {

// The memory the heap keeps free goes back to the system (where the C library is known). The
// GNU C library gives back all that the main thread's heap keeps free, but of another thread's
// heap only the free blocks below its top: what lies free at the top (the high water of that
// thread's passing allocations) stays with the process while it is below the trim threshold,
// which the library raises to twice the largest block it mapped apart and freed (up to 64 MB),
// and after the thread has ended too. Large blocks that other threads fill are best allocated
// on the main one.
void ReturnFreeMemory();

} // namespace platform
