// The binary interface between the modular host and a module library.
//
// Everything here is plain data shared with a host built separately: records
// of 32-bit words (addresses are pointer-sized so the 64-bit development build
// works too), integer opcodes and the calling convention. The 32-bit layout is
// what installed hosts rely on; the static_asserts at the end hold it exactly.
#ifndef SE_SDK2_SE_ABI_H
#define SE_SDK2_SE_ABI_H

#include <stddef.h>
#include <stdint.h>

// Every function crossing the boundary takes its arguments on the stack,
// right to left, removed by the caller.
#if defined(__i386__) || defined(_M_IX86)
#define SE_CALL __attribute__((cdecl))
#else
#define SE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct SEModuleRecord;

// ---- Records --------------------------------------------------------------

// Filled by getModuleProperties. [any thread; host-owned, valid during the call]
typedef struct SEModuleDescriptor {
    const char* identifier;
    const char* name;
    const char* about_text;  // lines separated by a single line feed
    intptr_t host_reserved[2];  // the host's own; never written by a module
    int32_t sdk_version;        // kSdkVersion
} SEModuleDescriptor;

// Host services reached from an audio-side module. The value and result are
// 32-bit on the 32-bit host; the pointer argument may carry a sample clock.
typedef intptr_t(SE_CALL* HostCallback)(struct SEModuleRecord* record, int32_t opcode, int32_t index,
                                        int32_t value, void* pointer, float float_value);

typedef intptr_t(SE_CALL* DispatcherFunction)(struct SEModuleRecord* record, int32_t opcode, int32_t index,
                                              int32_t value, void* pointer, float float_value);

// process_entry and event_entry are called with the record's `owner`.
typedef void(SE_CALL* ProcessEntry)(void* owner, int32_t start_offset, int32_t sample_count);
struct SEHostEvent;
typedef void(SE_CALL* EventEntryFunction)(void* owner, struct SEHostEvent* event);

// Embedded in every audio-side module; its address is the module's identity
// towards the host. Written whole at construction; afterwards the module
// changes only process_entry and never reads a field back.
typedef struct SEModuleRecord {
    int32_t magic;    // kModuleRecordMagic
    int32_t version;  // 1
    intptr_t host_value;  // the host's own value from makeModule
    void* owner;          // the module object
    int32_t reserved0;
    DispatcherFunction dispatcher;  // [any state; host thread]
    ProcessEntry process_entry;     // [open; audio thread; buffers host-owned]
    EventEntryFunction event_entry;  // [open; between processing calls]
    int32_t reserved1[4];
} SEModuleRecord;

typedef struct SEGuiRecord {
    int32_t magic;    // kGuiRecordMagic
    int32_t version;  // 1
    DispatcherFunction dispatcher;  // note: dispatcher before host_value here
    intptr_t host_value;
    void* owner;
    int32_t reserved[5];
} SEGuiRecord;

// One pin's description; memory owned by whoever asks.
typedef struct SEPinProperties {
    void* variable_address;  // the module member bound to the pin, or null
    int32_t direction;       // DR_*
    int32_t datatype;        // DT_*
    const char* name;
    const char* default_value;  // volts for DT_FSAMPLE, an entry value for DT_CHOICE
    const char* value_list;     // entries for DT_CHOICE, a range in volts for DT_FSAMPLE
    int32_t flags;              // IO_*
    int32_t reserved;           // never written by a module
} SEPinProperties;

// A time-stamped event; host-owned, valid during event_entry. The host may
// keep further fields behind these five.
typedef struct SEHostEvent {
    int32_t time_stamp;  // sample clock at which the event applies
    int32_t event_type;  // EV_*
    int32_t value;       // new status (EV_PIN_STATUS) or data word (EV_DATA)
    int32_t extra;       // low 16 bits go with EV_DATA
    intptr_t target;     // pin index (EV_PIN_STATUS) or function address (EV_CALL_FUNCTION)
} SEHostEvent;

// A module's reference to its current processing routine.
typedef struct ProcessFunctionRef {
    ProcessEntry entry;
    int32_t zero0;  // always 0 for every routine of these modules
    int32_t zero1;
} ProcessFunctionRef;

// Answer to DISPATCH_QUERY_PROCESS; each module has its own, fixed for its life.
typedef struct ProcessQueryRecord {
    int32_t one;   // 1
    int32_t size;  // size of ProcessFunctionRef: 12
    const ProcessFunctionRef* function;
    int32_t zero;
} ProcessQueryRecord;

// ---- Constants ------------------------------------------------------------

enum { kModuleRecordMagic = 0x5345507B, kGuiRecordMagic = 0x5345504D, kSdkVersion = 2240 };

// makeModule kinds
enum { MODULE_KIND_AUDIO = 1, MODULE_KIND_GUI = 2 };

enum { DR_IN = 0, DR_OUT = 1, DR_SETTING = 3 };

enum { DT_CHOICE = 0, DT_BYTE = 4, DT_FSAMPLE = 5, DT_VALUE32 = 6, DT_ADDRESS = 8 };

enum {
    IO_REPEATABLE = 0x8,
    IO_PRIVATE = 0x100,
    IO_SIGNAL_INPUT = 0x200,
    IO_UI_COMMUNICATION = 0x400,
    IO_UI_SHARED = 0x8000,
    IO_PATCH_STORE = 0x10000
};

enum { PIN_STOPPED = 0, PIN_ONE_OFF = 1, PIN_STREAMING = 2 };

enum { EV_PIN_STATUS = 0, EV_DATA = 2, EV_CALL_FUNCTION = 21 };

// Audio-side dispatcher opcodes; 7 and 10 are rejected by a contract check.
enum {
    DISPATCH_OPEN = 0,
    DISPATCH_CLOSE = 1,
    DISPATCH_SET_SAMPLE_RATE = 2,
    DISPATCH_SET_BLOCK_SIZE = 3,
    DISPATCH_DESCRIBE_PIN = 6,
    DISPATCH_REJECTED_7 = 7,
    DISPATCH_RESTART = 8,
    DISPATCH_REJECTED_10 = 10,
    DISPATCH_NOTIFY = 12,
    DISPATCH_QUERY_PROCESS = 13
};

// Host services a module calls.
enum {
    HOST_SET_PIN_STATUS = 0,      // index: output pin; value: PIN_*; pointer: clock from which it holds
    HOST_IS_CONNECTED = 1,        // index: pin
    HOST_SAMPLE_CLOCK = 3,        // the event's clock, or the first sample of the processing call
    HOST_PIN_BUFFER = 7,          // index: DT_FSAMPLE pin
    HOST_BUFFER_START_CLOCK = 8,  // index: DT_FSAMPLE pin
    HOST_SLEEP = 10,              // outputs settled; the host may stop calling until an event
    HOST_PIN_COUNT = 14,          // described pins plus repetitions of a repeatable last pin
    HOST_PROCESS_CHANGED = 22     // process_entry has changed
};

// The two library exports.
typedef int32_t(SE_CALL* GetModulePropertiesFunction)(int32_t index, SEModuleDescriptor* descriptor);
typedef void*(SE_CALL* MakeModuleFunction)(int32_t index, int32_t kind, HostCallback callback, intptr_t host_value);

#ifdef __cplusplus
}  // extern "C"
#endif

// ---- Layout checks: the 32-bit layout binds exactly -------------------------
#if defined(__cplusplus) && (defined(__i386__) || defined(_M_IX86))
static_assert(sizeof(void*) == 4, "32-bit build");
static_assert(offsetof(SEModuleDescriptor, identifier) == 0, "");
static_assert(offsetof(SEModuleDescriptor, name) == 4, "");
static_assert(offsetof(SEModuleDescriptor, about_text) == 8, "");
static_assert(offsetof(SEModuleDescriptor, host_reserved) == 12, "");
static_assert(offsetof(SEModuleDescriptor, sdk_version) == 20, "");
static_assert(sizeof(SEModuleDescriptor) == 24, "");

static_assert(offsetof(SEModuleRecord, magic) == 0, "");
static_assert(offsetof(SEModuleRecord, version) == 4, "");
static_assert(offsetof(SEModuleRecord, host_value) == 8, "");
static_assert(offsetof(SEModuleRecord, owner) == 12, "");
static_assert(offsetof(SEModuleRecord, reserved0) == 16, "");
static_assert(offsetof(SEModuleRecord, dispatcher) == 20, "");
static_assert(offsetof(SEModuleRecord, process_entry) == 24, "");
static_assert(offsetof(SEModuleRecord, event_entry) == 28, "");
static_assert(offsetof(SEModuleRecord, reserved1) == 32, "");
static_assert(sizeof(SEModuleRecord) == 48, "");

static_assert(offsetof(SEGuiRecord, magic) == 0, "");
static_assert(offsetof(SEGuiRecord, version) == 4, "");
static_assert(offsetof(SEGuiRecord, dispatcher) == 8, "");
static_assert(offsetof(SEGuiRecord, host_value) == 12, "");
static_assert(offsetof(SEGuiRecord, owner) == 16, "");
static_assert(offsetof(SEGuiRecord, reserved) == 20, "");
static_assert(sizeof(SEGuiRecord) == 40, "");

static_assert(offsetof(SEPinProperties, variable_address) == 0, "");
static_assert(offsetof(SEPinProperties, direction) == 4, "");
static_assert(offsetof(SEPinProperties, datatype) == 8, "");
static_assert(offsetof(SEPinProperties, name) == 12, "");
static_assert(offsetof(SEPinProperties, default_value) == 16, "");
static_assert(offsetof(SEPinProperties, value_list) == 20, "");
static_assert(offsetof(SEPinProperties, flags) == 24, "");
static_assert(offsetof(SEPinProperties, reserved) == 28, "");
static_assert(sizeof(SEPinProperties) == 32, "");

static_assert(offsetof(SEHostEvent, time_stamp) == 0, "");
static_assert(offsetof(SEHostEvent, event_type) == 4, "");
static_assert(offsetof(SEHostEvent, value) == 8, "");
static_assert(offsetof(SEHostEvent, extra) == 12, "");
static_assert(offsetof(SEHostEvent, target) == 16, "");
static_assert(sizeof(SEHostEvent) == 20, "");

static_assert(sizeof(ProcessFunctionRef) == 12, "");
static_assert(offsetof(ProcessQueryRecord, function) == 8, "");
static_assert(sizeof(ProcessQueryRecord) == 16, "");
#endif

#endif  // SE_SDK2_SE_ABI_H
