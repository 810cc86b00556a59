/*
 * Gives filters a default release that defers to the pass's FilterData.
 */
#include "engine/Filter.h"

#include "engine/FilterData.h"

void Filter::ReleaseData(FilterData* data)
{
    data->FreeAllPortions();
}
