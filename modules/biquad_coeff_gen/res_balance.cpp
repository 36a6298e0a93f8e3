#include "res_balance.h"

namespace biquad_coeff_gen {

const float kResBalance[kResBalanceRows][kCascadeChoices] = {
    // sections: 1      2        3        4        5        6        7        8
    {1.0f, 0.9475f, 0.893f, 0.8475f, 0.81f, 0.78f, 0.755f, 0.7345f},           // LPF A
    {0.985f, 0.902f, 0.812f, 0.7415f, 0.687f, 0.645f, 0.6115f, 0.5845f},       // LPF B
    {1.0f, 0.48f, 0.34f, 0.275f, 0.237f, 0.213f, 0.196f, 0.184f},              // LPF C
    {1.0f, 0.754f, 0.682f, 0.6475f, 0.627f, 0.6138f, 0.6045f, 0.5975f},        // LPF D
    {0.85f, 0.61f, 0.5195f, 0.4715f, 0.4413f, 0.4203f, 0.405f, 0.3931f},       // LPF E
    {1.0f, 0.948f, 0.894f, 0.848f, 0.811f, 0.781f, 0.756f, 0.735f},            // HPF A
    {0.985f, 0.907f, 0.817f, 0.746f, 0.688f, 0.649f, 0.617f, 0.59f},           // HPF B
    {1.0f, 0.488f, 0.344f, 0.277f, 0.228f, 0.213f, 0.199f, 0.182f},            // HPF C
    {1.0f, 0.757f, 0.683f, 0.648f, 0.624f, 0.6135f, 0.6053f, 0.597f},          // HPF D
    {0.85f, 0.612f, 0.5215f, 0.473f, 0.44f, 0.4204f, 0.4057f, 0.3937f},        // HPF E
    {0.975f, 0.799f, 0.585f, 0.454f, 0.368f, 0.308f, 0.265f, 0.232f},          // BPF Peak
};

namespace {

// The row of a balanced type, or -1. LPF A to HPF E are consecutive list
// entries and take the first ten rows in their order.
int RowOf(int16_t type) {
    if (type >= kTypeLpfA && type <= kTypeHpfE) return type - kTypeLpfA;
    if (type == kTypeBpfPeak) return 10;
    return -1;
}

int ColumnOf(int16_t cascade) {
    if (cascade < 0) return 0;
    if (cascade >= kCascadeChoices) return kCascadeChoices - 1;
    return cascade;
}

}  // namespace

float ResBalanceFactor(int16_t type, int16_t cascade, bool auto_balancing) {
    const int row = RowOf(type);
    if (!auto_balancing || row < 0) return 1.0f;
    return kResBalance[row][ColumnOf(cascade)];
}

}  // namespace biquad_coeff_gen
