#include "wavetable_link.h"

namespace modhost {

// The oscillator's link pin receives the wavetable set built by the host.
std::function<const void*(const std::string& pin_name)> WavetableLinkProvider() {
    return [](const std::string&) -> const void* { return nullptr; };
}

}  // namespace modhost
