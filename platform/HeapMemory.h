#pragma once
// Memory freed by the program is kept by the C library's heap for later allocations; after a
// burst of large ones (the arrays of a long sweep, the pictures of a print preview) the process
// would keep it for good.
namespace platform {

// The memory the heap keeps free goes back to the system, in every thread's heap (where the C
// library can).
void ReturnFreeMemory();

} // namespace platform
