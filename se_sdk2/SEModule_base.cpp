#include "SEModule_base.h"

#include <cstring>
#include <new>

#include "se_contract.h"

SEModule_base::SEModule_base(HostCallback callback, intptr_t host_value)
    : m_host_callback(callback),
      m_sample_rate(44100.0f),
      m_block_size(1024),
      m_pins(nullptr),
      m_process_function(ProcessRef<SEModule_base, &SEModule_base::ProcessNothing>()),
      // Every word of the answer is fixed for the object's life: the third
      // names m_process_function, which SetProcessFunction rewrites in place.
      m_process_query{1, static_cast<int32_t>(sizeof(ProcessFunctionRef)), &m_process_function, 0} {
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = kModuleRecordMagic;
    m_record.process_entry = m_process_function.entry;
    m_record.event_entry = &EventEntry;
    m_record.dispatcher = &DispatcherEntry;
    m_record.host_value = host_value;
    m_record.owner = this;
    m_record.version = 1;
}

SEModule_base::~SEModule_base() { delete[] m_pins; }

void SEModule_base::PinStatusChanged(SEPin*) {}

void SEModule_base::HandleEvent(SEHostEvent* event) {
    SE_CONTRACT(event->time_stamp == SampleClock(), "e->time_stamp == SampleClock()", kSourceModuleBase, 276);
    switch (event->event_type) {
        case EV_PIN_STATUS: {
            // A host is not expected to aim at a pin that does not exist or at
            // a slot no description took; such an event is dropped. A module
            // that never had pins reports it as PinAt would.
            if (m_pins == nullptr) {
                SEContractFailed("m_pins != 0", kSourceModuleBase, 150);
                break;
            }
            const intptr_t target = event->target;
            SEPin* pin = target >= 0 && target < m_pin_count ? BuiltPin(static_cast<int32_t>(target)) : nullptr;
            if (pin != nullptr && pin->m_module != nullptr) pin->SetStatusAndNotify(event->value);
            break;
        }
        case EV_DATA:
            HandleDataEvent(event->time_stamp, event->value, static_cast<int16_t>(event->extra & 0xFFFF));
            break;
        case EV_CALL_FUNCTION: {
            using Function = void(SE_CALL*)(void*);
            reinterpret_cast<Function>(event->target)(this);
            break;
        }
        default:
            break;
    }
}

namespace {
bool BreaksPatchStoreRule(const SEPinProperties* p) {
    return (p->flags & IO_PATCH_STORE) != 0 && (p->flags & IO_PRIVATE) == 0 && p->direction != DR_OUT &&
           (p->flags & IO_UI_COMMUNICATION) == 0;
}
}  // namespace

intptr_t SEModule_base::Dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    switch (static_cast<uint32_t>(opcode)) {
        case DISPATCH_OPEN:
            Open();
            return 0;
        case DISPATCH_CLOSE:
            Close();
            delete this;
            return 1;
        case DISPATCH_SET_SAMPLE_RATE:
            SetSampleRate(float_value);
            return 0;
        case DISPATCH_SET_BLOCK_SIZE:
            SetBlockSize(value);
            return 0;
        case DISPATCH_DESCRIBE_PIN: {
            auto* properties = static_cast<SEPinProperties*>(pointer);
            const bool described = DescribePin(index, properties);
            SE_CONTRACT(!BreaksPatchStoreRule(properties),
                        "(((SEPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || (((SEPinProperties*)ptr)->flags & "
                        "IO_PRIVATE) != 0 || ((SEPinProperties*)ptr)->direction == DR_OUT || ( ( "
                        "(SEPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0",
                        kSourceModuleBase, 80);
            return described ? 1 : 0;
        }
        case DISPATCH_REJECTED_7:
            SEContractFailed("false", kSourceModuleBase, 99);
            return 0;
        case DISPATCH_RESTART:
            Restart();
            if (index > 0) RestartWithValue(index);
            return 0;
        case DISPATCH_REJECTED_10:
            SEContractFailed("false", kSourceModuleBase, 119);
            return 0;
        case DISPATCH_NOTIFY:
            ReceiveNotification(value, index, pointer);
            return 0;
        case DISPATCH_QUERY_PROCESS:
            // The module's own answer, written at construction: a query
            // writes nothing, so queries to modules processing on other
            // threads cannot hand this one another module's routine.
            return reinterpret_cast<intptr_t>(&m_process_query);
        default:
            return 0;
    }
}

void SEModule_base::Open() {
    // A count of 0 or less (or no callback) builds no pins: the former array,
    // if any, stays allocated, but PinCount() says that this open built none.
    const auto pin_count = static_cast<int32_t>(HostCall(HOST_PIN_COUNT, 0, 0, nullptr, 0.0f));
    if (pin_count > 0) {
        // The one allocation of the base; a host that cannot give memory here
        // leaves the module as it was rather than throwing through the host.
        SEPin* pins = new (std::nothrow) SEPin[static_cast<size_t>(pin_count)];
        if (pins == nullptr) return;
        delete[] m_pins;
        m_pins = pins;
    }
    m_pin_count = pin_count > 0 ? pin_count : 0;

    auto takes_slot = [](const SEPinProperties& p) {
        return (p.flags & IO_UI_COMMUNICATION) == 0 || (p.flags & IO_UI_SHARED) != 0;
    };

    SEPinProperties properties;
    int32_t description = 0;
    int32_t slot = 0;
    while (DescribePinCleared(description, &properties) && slot < m_pin_count) {
        if (takes_slot(properties)) {
            m_pins[slot].Bind(this, slot, properties.datatype, properties.variable_address);
            ++slot;
        }
        ++description;
    }

    // A repeatable last pin gives its datatype to every slot left over.
    DescribePinCleared(description - 1, &properties);
    if (takes_slot(properties) && (properties.flags & IO_REPEATABLE) != 0) {
        for (; slot < m_pin_count; ++slot) m_pins[slot].Bind(this, slot, properties.datatype, nullptr);
    }
}

void SEModule_base::Close() {}
void SEModule_base::SetSampleRate(float sample_rate) { m_sample_rate = sample_rate; }
void SEModule_base::SetBlockSize(int32_t block_size) { m_block_size = block_size; }
float SEModule_base::SampleRate() { return m_sample_rate; }
int32_t SEModule_base::BlockSize() { return m_block_size; }
bool SEModule_base::DescribePin(int32_t, SEPinProperties*) { return false; }
void SEModule_base::Restart() {}
void SEModule_base::RestartWithValue(int32_t) {}
void SEModule_base::HandleDataEvent(int32_t, int32_t, int16_t) {}
void SEModule_base::ReceiveNotification(int32_t, int32_t, void*) {}

intptr_t SEModule_base::HostCall(int32_t opcode, int32_t index, int32_t value, void* pointer, float float_value) {
    if (m_host_callback == nullptr) return 0;
    return m_host_callback(&m_record, opcode, index, value, pointer, float_value);
}

int32_t SEModule_base::SampleClock() {
    return static_cast<int32_t>(HostCall(HOST_SAMPLE_CLOCK, 0, 0, nullptr, 0.0f));
}

SEPin* SEModule_base::PinAt(int32_t index) {
    SE_CONTRACT(m_pins != nullptr, "m_pins != 0", kSourceModuleBase, 150);
    if (m_pins == nullptr) return nullptr;
    return &m_pins[index];
}

bool SEModule_base::DescribePinCleared(int32_t index, SEPinProperties* properties) {
    std::memset(properties, 0, sizeof *properties);
    return DescribePin(index, properties);
}

void SEModule_base::SetProcessFunction(const ProcessFunctionRef& ref) {
    if (ref.entry == m_process_function.entry && ref.zero0 == m_process_function.zero0 &&
        ref.zero1 == m_process_function.zero1)
        return;
    m_process_function = ref;
    m_record.process_entry = ref.entry;
    HostCall(HOST_PROCESS_CHANGED, 0, 0, nullptr, 0.0f);
}

void SEModule_base::ProcessNothing(int32_t, int32_t) {}

intptr_t SE_CALL SEModule_base::DispatcherEntry(SEModuleRecord* record, int32_t opcode, int32_t index, int32_t value,
                                                void* pointer, float float_value) {
    return static_cast<SEModule_base*>(record->owner)->Dispatch(opcode, index, value, pointer, float_value);
}

void SE_CALL SEModule_base::EventEntry(void* owner, SEHostEvent* event) {
    static_cast<SEModule_base*>(owner)->HandleEvent(event);
}
