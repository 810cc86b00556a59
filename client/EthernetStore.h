#pragma once
// Storing new Ethernet settings from the user page ("Сохранить") and the default address
// ("Записать IP по-умол."). Every field is read and checked first (MAC, mask, address, port,
// gateway; a contiguous mask; the address neither the subnet number, nor the broadcast
// address, nor this computer's), then one ICMP echo asks whether another device answers at
// the new address, the user confirms a different subnet and the settings themselves, and only
// then the developer page's XR_SET of P_ETHERNET goes out.
#include "client/IcmpEcho.h"
#include "client/PageHost.h"

namespace client {

inline constexpr const char* kAddressInUse = "Неправильно задан IP адрес \nТакой IP адрес уже есть в сети";
inline constexpr const char* kEchoImpossible = "Проверка IP-адреса в сети невозможна.\nПродолжить?";
inline constexpr const char* kOtherSubnet = "Локальный компьютер и прибор находятся в разных подсетях.\nПродолжить?";

void btUserSetEthernetClick(IToolHost& host, IIcmpEcho& echo);
inline constexpr const char* kEthernetNotWhole =
    "Прибор передал настройки Ethernet не в их формате: ничего не записано";

// Reads the instrument's settings (their answers awaited), fills the defaults and stores them
// with the MAC address just read, when it was read whole in the settings' own format.
void btSetDefaultIPParamsClick(IPageHost& host);

} // namespace client
