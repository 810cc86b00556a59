#include "platform/HeapMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void ReturnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace platform
