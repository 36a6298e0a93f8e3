// A module's pins as a table in pin order, and the DescribePin answer drawn
// from it. The order is what users' stored patches refer to.
#ifndef SE_SDK2_SE_PIN_TABLE_H
#define SE_SDK2_SE_PIN_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include "se_abi.h"

// What the host is told about one pin. An empty text (null) or flags of 0
// leave that field as the asker had it: the base clears the record first.
struct SEPinDescription {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* default_value;  // volts for sample pins, an entry value for lists
    const char* value_list;     // the list entries, or a range in volts
    int32_t flags;
};

// Fills `properties` for pin `index` from `table` and the module members bound
// to the pins (`variables`, in the same order); false for any other index.
template <size_t kCount>
bool DescribePinFromTable(const SEPinDescription (&table)[kCount], void* const (&variables)[kCount], int32_t index,
                          SEPinProperties* properties) {
    if (index < 0 || static_cast<size_t>(index) >= kCount) return false;
    const SEPinDescription& pin = table[index];
    properties->variable_address = variables[index];
    properties->direction = pin.direction;
    properties->datatype = pin.datatype;
    properties->name = pin.name;
    if (pin.default_value != nullptr) properties->default_value = pin.default_value;
    if (pin.value_list != nullptr) properties->value_list = pin.value_list;
    if (pin.flags != 0) properties->flags = pin.flags;
    return true;
}

#endif
