/*
 * Wraps the list helpers so that a name missing from the list throws instead of being ignored or
 * returned as null.
 */
#include "engine/ParamsListOwner.h"

#include "platform/Exception.h"

void ParamsListOwner::SetValue(const std::string& name, const platform::Variant& value)
{
    if (!FindParam(*list, name))
        throw platform::Exception(
            "Debug. WrongParametrName. uFilterParams::ParamsListOwner::SetValue");
    // This second search stops at the same first match, so the name is known to exist.
    SetParamByName(*list, name, value);
}

platform::Variant ParamsListOwner::GetValue(const std::string& name)
{
    Parametr* p = FindParam(*list, name);
    if (!p)
        throw platform::Exception(
            "Debug. WrongParametrName. uFilterParams::ParamsListOwner::GetValue");
    return p->GetParamValue();
}
