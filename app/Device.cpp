/*
 * Passes the model code straight to the link layer's naming function.
 */
#include "app/Device.h"

#include "link/sDeviceInfo.h"

std::string DeviceTypeNames(int modelCode)
{
    return ModelName(modelCode);
}
