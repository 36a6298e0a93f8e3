// What modhost writes into a module's link pin: the host's wavetable set.
#ifndef TOOLS_MODHOST_WAVETABLE_LINK_H
#define TOOLS_MODHOST_WAVETABLE_LINK_H

#include <functional>
#include <string>

namespace modhost {

std::function<const void*(const std::string& pin_name)> WavetableLinkProvider();

}  // namespace modhost

#endif
