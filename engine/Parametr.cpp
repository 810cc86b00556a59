/*
 * Carries filter values with a changed flag, looked up by linear search, so with duplicate names
 * the first one wins.
 */
#include "engine/Parametr.h"

#include <utility>

Parametr::Parametr(std::string name, platform::Variant value)
    : name(std::move(name)), value(std::move(value))
{
}

platform::Variant Parametr::GetParamValue()
{
    changed = false;
    return value;
}

void Parametr::SetParamValue(platform::Variant v)
{
    value = std::move(v);
    changed = true;
}

Parametr* FindParam(const ParamsList& list, const std::string& name)
{
    for (Parametr* p : list)
        if (p->GetName() == name)
            return p;
    return nullptr;
}

void SetParamByName(const ParamsList& list, const std::string& name, const platform::Variant& value)
{
    // Afterwards the flag tells whether this call altered the value: writing 5 over 3 leaves it
    // set, writing 5 again clears it.
    if (Parametr* p = FindParam(list, name); p && !(p->GetParamValue() == value))
        p->SetParamValue(value);
}

void DeleteParams(ParamsList& list)
{
    for (Parametr* p : list)
        delete p;
    // The pointers now dangle; emptying the list makes a second call harmless.
    list.clear();
}
