/*
 * Checks what a module library says about itself without running audio. CheckDescriptor asks
 * getModuleProperties for index 0 several times and for other indices, then asks makeModule to
 * refuse bad index and kind pairs. CheckPinDescriptions makes two audio instances of module 0,
 * takes each pin's description in order as a reference, asks again in other orders and beyond the
 * table, checks each reference against the pin rules, and compares where the two instances bind
 * their variables. Every failure goes to the tally under kDescriptor or kPins, and both instances
 * are closed before returning.
 */
#include "descriptor_checks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "pin_text.h"

namespace validation {

namespace {

// One pin's description as asked, with its texts copied into strings so that later answers are
// compared by content rather than by address.
struct Answer {
    bool described = false;
    SEPinProperties properties{};
    std::string name, default_value, value_list;
};

// Fills the record with `fill` before the call, so a caller can check byte by byte whether a
// refused pin wrote it; the texts are copied only for a nonzero answer, and a null text becomes
// "".
Answer Ask(SEModuleRecord* record, int32_t index, unsigned char fill = 0) {
    Answer answer;
    std::memset(&answer.properties, fill, sizeof answer.properties);
    answer.described = record->dispatcher(record, DISPATCH_DESCRIBE_PIN, index, 0, &answer.properties, 0.0f) != 0;
    if (answer.described) {
        const SEPinProperties& p = answer.properties;
        answer.name = p.name ? p.name : "";
        answer.default_value = p.default_value ? p.default_value : "";
        answer.value_list = p.value_list ? p.value_list : "";
    }
    return answer;
}

// Besides the text contents, compares whether each text pointer was null, because Ask turns a null
// text and an empty one into the same "".
bool SameAnswer(const Answer& a, const Answer& b) {
    const SEPinProperties& p = a.properties;
    const SEPinProperties& q = b.properties;
    return a.described == b.described && p.variable_address == q.variable_address && p.direction == q.direction &&
           p.datatype == q.datatype && p.flags == q.flags && (p.name == nullptr) == (q.name == nullptr) &&
           (p.default_value == nullptr) == (q.default_value == nullptr) &&
           (p.value_list == nullptr) == (q.value_list == nullptr) && a.name == b.name &&
           a.default_value == b.default_value && a.value_list == b.value_list;
}

// Makes an audio instance of module index 0; the result may be null, and the caller checks it.
SEModuleRecord* MakeAudio(const Subject& subject) {
    // Describing needs no host service: every call answers 0.
    HostCallback callback = [](SEModuleRecord*, int32_t, int32_t, int32_t, void*, float) -> intptr_t { return 0; };
    return static_cast<SEModuleRecord*>(subject.library.makeModule()(0, MODULE_KIND_AUDIO, callback, 0));
}

// Dispatches the close; the record must not be used afterwards.
void Close(SEModuleRecord* record) { record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f); }

std::string PinText(int32_t index, const std::string& name) {
    return "pin " + std::to_string(index) + " '" + name + "'";
}

}  // namespace

void CheckDescriptor(const Subject& subject, CheckTally& tally) {
    tally.ran(CheckId::kDescriptor);
    GetModulePropertiesFunction properties = subject.library.getModuleProperties();
    SEModuleDescriptor first;
    // The 0xFF fill makes any word the library leaves alone read as -1, which is what the
    // host_reserved check below expects.
    std::memset(&first, 0xFF, sizeof first);
    // Any answer but 1, zero or otherwise, ends the check here.
    if (properties(0, &first) != 1) {
        tally.failed(CheckId::kDescriptor, "getModuleProperties(0) did not answer 1");
        return;
    }
    // Returns early because the texts are copied into strings next, and a null one cannot be.
    if (first.identifier == nullptr || first.name == nullptr || first.about_text == nullptr) {
        tally.failed(CheckId::kDescriptor, "getModuleProperties(0) left a text address null");
        return;
    }
    const intptr_t untouched = static_cast<intptr_t>(-1);
    if (first.host_reserved[0] != untouched || first.host_reserved[1] != untouched)
        tally.failed(CheckId::kDescriptor, "getModuleProperties(0) wrote the host's two words");
    if (first.sdk_version != kSdkVersion)
        tally.failed(CheckId::kDescriptor, "sdk_version is " + std::to_string(first.sdk_version));
    // Copied so that later answers are compared by content; each of the three askings below can
    // add its own failure.
    const std::string identifier = first.identifier, name = first.name, about = first.about_text;
    for (int asking = 0; asking < 3; ++asking) {
        SEModuleDescriptor again;
        std::memset(&again, 0, sizeof again);
        properties(0, &again);
        if (again.identifier == nullptr || again.name == nullptr || again.about_text == nullptr ||
            identifier != again.identifier || name != again.name || about != again.about_text ||
            again.sdk_version != first.sdk_version)
            tally.failed(CheckId::kDescriptor, "getModuleProperties(0) answered differently when asked again");
    }
    // Every other index must answer 0 and leave all bytes of the 0x5A-filled descriptor as they
    // were; `pattern` is copied before the call to compare against.
    for (int32_t index : {1, 2, -1, INT_MIN, INT_MAX}) {
        SEModuleDescriptor other;
        std::memset(&other, 0x5A, sizeof other);
        SEModuleDescriptor pattern = other;
        if (properties(index, &other) != 0 || std::memcmp(&other, &pattern, sizeof other) != 0)
            tally.failed(CheckId::kDescriptor,
                         "getModuleProperties(" + std::to_string(index) + ") answered or wrote the descriptor");
    }
    // Pairs that must make no object, each tried with a null callback: a wrong index with the
    // audio kind, index 0 with kinds 0, 3 and -1, and INT_MAX with the GUI kind.
    const struct {
        int32_t index;
        int32_t kind;
    } refusals[] = {{1, MODULE_KIND_AUDIO}, {-1, MODULE_KIND_AUDIO}, {0, 0}, {0, 3}, {0, -1}, {INT_MAX, MODULE_KIND_GUI}};
    for (const auto& refusal : refusals) {
        if (subject.library.makeModule()(refusal.index, refusal.kind, nullptr, 0) != nullptr)
            tally.failed(CheckId::kDescriptor, "makeModule(" + std::to_string(refusal.index) + ", kind " +
                                                   std::to_string(refusal.kind) + ") made an object");
    }
}

void CheckPinDescriptions(const Subject& subject, CheckTally& tally) {
    tally.ran(CheckId::kPins);
    SEModuleRecord* record = MakeAudio(subject);
    SEModuleRecord* other = MakeAudio(subject);
    // Closes whichever of the two was made before returning.
    if (record == nullptr || other == nullptr) {
        tally.failed(CheckId::kPins, "makeModule made no module");
        if (record) Close(record);
        if (other) Close(other);
        return;
    }
    // The count comes from the subject's pin list, so the indices asked are those the host knows.
    const auto count = static_cast<int32_t>(subject.pins.size());
    std::vector<Answer> reference;
    // The first answers, asked in order, are the reference every later answer is held to.
    for (int32_t index = 0; index < count; ++index) reference.push_back(Ask(record, index));

    // The same answers backwards, in a shuffled order and on a record the
    // asker did not clear.
    std::vector<int32_t> order(static_cast<size_t>(count));
    // The first round runs backwards: a count of 3 gives 2, 1, 0. The order is then shuffled with
    // a fixed seed, so every run asks in the same orders.
    for (int32_t i = 0; i < count; ++i) order[i] = count - 1 - i;
    std::mt19937 shuffle(12345);
    for (int round = 0; round < 3; ++round) {
        for (int32_t index : order) {
            Answer again = Ask(record, index);
            if (!SameAnswer(again, reference[index]))
                tally.failed(CheckId::kPins, PinText(index, reference[index].name) + " answered differently when asked again");
        }
        std::shuffle(order.begin(), order.end(), shuffle);
    }
    // Beyond the table, negative indices included: no answer, and the
    // asker's record as it was (a host may reuse it for the next pin).
    for (int32_t index : {count, count + 1, count + 1000, -1, -2, INT_MIN, INT_MAX}) {
        // Same fill as the one written into `untouched` below, so any byte the module wrote shows
        // up in the memcmp.
        constexpr unsigned char kFill = 0xA5;
        const Answer answer = Ask(record, index, kFill);
        SEPinProperties untouched;
        std::memset(&untouched, kFill, sizeof untouched);
        // An answer of true is reported alone; the bytes are compared only for a refusal.
        if (answer.described)
            tally.failed(CheckId::kPins, "DescribePin(" + std::to_string(index) + ") answered true");
        else if (std::memcmp(&answer.properties, &untouched, sizeof untouched) != 0)
            tally.failed(CheckId::kPins, "DescribePin(" + std::to_string(index) + ") wrote the asker's record");
    }

    // The rules are checked on the reference answers only.
    for (int32_t index = 0; index < count; ++index) {
        const Answer& answer = reference[index];
        const SEPinProperties& p = answer.properties;
        const std::string pin = PinText(index, answer.name);
        if (p.name == nullptr) tally.failed(CheckId::kPins, "pin " + std::to_string(index) + " has no name");
        // A patch-store pin must be private, an output, or UI-communication; any other combination
        // fails.
        if ((p.flags & IO_PATCH_STORE) != 0 && (p.flags & IO_PRIVATE) == 0 && p.direction != DR_OUT &&
            (p.flags & IO_UI_COMMUNICATION) == 0)
            tally.failed(CheckId::kPins, pin + " breaks the patch-store rule");
        if (p.direction != DR_IN && p.direction != DR_OUT && p.direction != DR_SETTING)
            tally.failed(CheckId::kPins, pin + " has direction " + std::to_string(p.direction));
        const int32_t datatype = p.datatype;
        if (datatype != DT_CHOICE && datatype != DT_BYTE && datatype != DT_FSAMPLE && datatype != DT_VALUE32 &&
            datatype != DT_ADDRESS)
            tally.failed(CheckId::kPins, pin + " has datatype " + std::to_string(datatype));
        // A list must have entries, and a default, when given, must parse as an integer equal to
        // some entry's value; a null default is not checked.
        if (datatype == DT_CHOICE) {
            const auto entries = host::ParseChoiceList(answer.value_list);
            if (entries.empty()) tally.failed(CheckId::kPins, pin + " is a list without entries");
            if (p.default_value != nullptr) {
                const auto value = host::ParseInteger(answer.default_value);
                const bool listed = value && std::any_of(entries.begin(), entries.end(), [&](const host::ChoiceEntry& e) {
                                        return e.value == *value;
                                    });
                if (!listed)
                    tally.failed(CheckId::kPins, pin + " has the default \"" + answer.default_value + "\", no list value");
            }
        }
        // An empty default, whether null or "", is not parsed, and without a parsed value only the
        // range's form is checked.
        if (datatype == DT_FSAMPLE) {
            std::optional<float> value;
            if (!answer.default_value.empty()) {
                value = host::ParseVolts(answer.default_value);
                if (!value) tally.failed(CheckId::kPins, pin + " has the default \"" + answer.default_value + "\", no volts");
            }
            if (p.value_list != nullptr) {
                const auto range = host::ParseRange(answer.value_list);
                if (!range) {
                    tally.failed(CheckId::kPins, pin + " has the range \"" + answer.value_list + "\", not four numbers");
                } else if (value) {
                    // The default is scaled by kVoltsPerUnit, and low and high are the smallest
                    // and largest of the four range numbers, whatever order they were written in.
                    const float volts = *value * host::kVoltsPerUnit;
                    const float low = *std::min_element(range->begin(), range->end());
                    const float high = *std::max_element(range->begin(), range->end());
                    if (volts < low || volts > high)
                        tally.failed(CheckId::kPins, pin + " has its default outside its range");
                }
            }
        }
        // Another instance binds the same members at the same place in itself.
        const Answer elsewhere = Ask(other, index);
        if (p.variable_address != nullptr && elsewhere.properties.variable_address != nullptr) {
            // Each variable address is taken as an offset from its own instance's owner, so the
            // same member gives the same offset in both instances even though their addresses
            // differ.
            const intptr_t here = reinterpret_cast<intptr_t>(p.variable_address) - reinterpret_cast<intptr_t>(record->owner);
            const intptr_t there = reinterpret_cast<intptr_t>(elsewhere.properties.variable_address) -
                                   reinterpret_cast<intptr_t>(other->owner);
            if (here != there) tally.failed(CheckId::kPins, pin + " binds a different member in another instance");
        } else if ((p.variable_address == nullptr) != (elsewhere.properties.variable_address == nullptr)) {
            tally.failed(CheckId::kPins, pin + " binds a variable in one instance and none in another");
        }
    }
    // Every path after both were made ends here, so both instances are always closed.
    Close(record);
    Close(other);
}

}  // namespace validation
