// The two exports and the records they hand out, read word by word as the
// 32-bit host reads them.
#include <cstring>

#include "framework_fixture.h"

namespace {
// Cuts a record into 4-byte words, so word k covers byte offset 4k. Each word starts at zero and
// takes four bytes. On a 32-bit build that is a whole field or pointer.
std::vector<intptr_t> Words(const void* record, size_t bytes) {
    std::vector<intptr_t> words;
    const auto* base = static_cast<const unsigned char*>(record);
    for (size_t offset = 0; offset < bytes;) {
        // 32-bit fields, or pointer-sized where the record holds an address.
        words.push_back(0);
        // memcpy reads the bytes without assuming the record's alignment or type at that offset.
        std::memcpy(&words.back(), base + offset, 4);
        offset += 4;
    }
    return words;
}
}  // namespace

using ExportsTest = FrameworkTest;

TEST_F(ExportsTest, DescriptorFillsOnlyItsOwnWordsForIndexZero) {
    SEModuleDescriptor descriptor;
    // Filling the descriptor with 0xFF first shows which bytes the call writes: the strings and
    // the SDK version, but not the host_reserved area.
    std::memset(&descriptor, 0xFF, sizeof descriptor);
    ASSERT_EQ(m_library->getModuleProperties()(0, &descriptor), 1);
    EXPECT_STREQ(descriptor.identifier, "TEST_Module");
    EXPECT_STREQ(descriptor.name, "Test Module");
    EXPECT_STREQ(descriptor.about_text, "Test module\nVer:1.00\nFramework tests only");
    EXPECT_EQ(descriptor.sdk_version, 2240);
    const auto* host_words = reinterpret_cast<const unsigned char*>(&descriptor.host_reserved);
    for (size_t i = 0; i < sizeof descriptor.host_reserved; ++i) EXPECT_EQ(host_words[i], 0xFF) << i;

    // Indices other than 0, including -1 and the largest int32, return 0 and leave every byte at
    // the 0xAB fill.
    for (int32_t index : {1, -1, 0x7FFFFFFF}) {
        std::memset(&descriptor, 0xAB, sizeof descriptor);
        EXPECT_EQ(m_library->getModuleProperties()(index, &descriptor), 0) << index;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&descriptor);
        for (size_t i = 0; i < sizeof descriptor; ++i) ASSERT_EQ(bytes[i], 0xAB) << index;
    }
}

TEST_F(ExportsTest, MakeModuleAnswersNullForOtherIndicesAndKinds) {
    struct Case {
        int32_t index, kind;
    } cases[] = {{0, 3}, {0, 0}, {0, -1}, {1, 1}, {-1, 1}, {1, 2}};
    // The construction counters below show that a null answer builds no object of either kind.
    for (const Case& c : cases) EXPECT_EQ(m_library->makeModule()(c.index, c.kind, nullptr, 5), nullptr) << c.index << "," << c.kind;
    EXPECT_EQ(m_log->constructed, 0);  // neither kind of object was made
    EXPECT_EQ(m_log->gui.constructed, 0);
    // Index 0 with either kind makes one.
    auto* audio = static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 5));
    auto* gui = static_cast<SEGuiRecord*>(m_library->makeModule()(0, MODULE_KIND_GUI, nullptr, 5));
    EXPECT_EQ(m_log->constructed, 1);
    EXPECT_EQ(m_log->gui.constructed, 1);
    // The audio object is closed through DISPATCH_CLOSE. The GUI object is closed through opcode
    // 1, which the routing test below shows calls GuiClose and then the destructor.
    audio->dispatcher(audio, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f);
    gui->dispatcher(reinterpret_cast<SEModuleRecord*>(gui), 1, 0, 0, nullptr, 0.0f);
}

TEST_F(ExportsTest, AudioRecordReadsWordByWord) {
    auto* record = static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 7));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, 0x5345507B);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->host_value, 7);
    EXPECT_NE(record->owner, nullptr);
    EXPECT_EQ(record->reserved0, 0);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_NE(record->process_entry, nullptr);
    EXPECT_NE(record->event_entry, nullptr);
    for (int32_t word : record->reserved1) EXPECT_EQ(word, 0);
    // Only on a 32-bit build does the word view match the fields. There host_value sits at offset
    // 8, the owner at 12, and the dispatcher at 20, after the reserved word at 16.
    if (sizeof(void*) == 4) {
        auto words = Words(record, 48);
        EXPECT_EQ(words[2], 7);
        EXPECT_EQ(words[3], reinterpret_cast<intptr_t>(record->owner));
        EXPECT_EQ(words[5], reinterpret_cast<intptr_t>(record->dispatcher));
    }

    auto* second = static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 9));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, record);
    EXPECT_EQ(second->host_value, 9);
    // Two records from the same index are separate allocations with their own host values, but
    // they point at the same entry functions.
    EXPECT_EQ(second->dispatcher, record->dispatcher);
    EXPECT_EQ(second->process_entry, record->process_entry);  // both start on ProcessNothing

    // Each close answers 1 and destroys its object, so the destruction counter reaches 2.
    EXPECT_EQ(record->dispatcher(record, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(second->dispatcher(second, DISPATCH_CLOSE, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(m_log->destroyed, 2);
}

TEST_F(ExportsTest, GuiRecordReadsWordByWordAndAnswersEveryOpcode) {
    auto* record = static_cast<SEGuiRecord*>(m_library->makeModule()(0, MODULE_KIND_GUI, nullptr, 11));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, 0x5345504D);
    EXPECT_EQ(record->version, 1);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_EQ(record->host_value, 11);
    EXPECT_NE(record->owner, nullptr);
    for (int32_t word : record->reserved) EXPECT_EQ(word, 0);
    // The GUI record orders its fields differently from the audio record: the dispatcher is at
    // offset 8 and the host value at 12.
    if (sizeof(void*) == 4) {
        auto words = Words(record, 40);
        EXPECT_EQ(words[2], reinterpret_cast<intptr_t>(record->dispatcher));
        EXPECT_EQ(words[3], 11);
    }
    // The GUI dispatcher is typed to take a module record, so the GUI record is passed through
    // this cast.
    auto* as_module = reinterpret_cast<SEModuleRecord*>(record);
    int pair_target = 0;
    // Opcode 1 is left out here because it destroys the object. Opcode 10 is left out because the
    // test GUI answers it with 1. Every other opcode in the list, known or not, answers 0.
    for (int32_t opcode : {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 99, -1})
        EXPECT_EQ(record->dispatcher(as_module, opcode, 1, 2, &pair_target, 0.5f), 0) << opcode;
    EXPECT_EQ(record->dispatcher(as_module, 10, 1, 2, &pair_target, 0.5f), 1);  // the test GUI answers true
    EXPECT_EQ(m_log->gui.destroyed, 0);
    // Opcode 1 is sent last because it answers 1 and destroys the GUI object, as the destruction
    // counter shows.
    EXPECT_EQ(record->dispatcher(as_module, 1, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(m_log->gui.destroyed, 1);
}

// Each GUI opcode reaches its own operation with the arguments in the order
// that operation takes them; 13 and above, and negative opcodes, reach none.
TEST_F(ExportsTest, GuiOpcodesRouteTheirArgumentsToTheirOperations) {
    auto* record = static_cast<SEGuiRecord*>(m_library->makeModule()(0, MODULE_KIND_GUI, nullptr, 0));
    ASSERT_NE(record, nullptr);
    auto* as_module = reinterpret_cast<SEModuleRecord*>(record);
    void* const object = record->owner;
    int target = 0;
    void* const pointer = &target;
    const int32_t index = 41, value = -7;
    const float float_value = 2.5f;
    // Every opcode is sent the same index, value, pointer and float. The log can then show which
    // of them each operation actually received.
    auto dispatch = [&](int32_t opcode, int32_t i) {
        return record->dispatcher(as_module, opcode, i, value, pointer, float_value);
    };
    // Opcodes above 12 and negative ones record no call at all.
    for (int32_t opcode : {13, 14, 100, -1, -2}) dispatch(opcode, index);
    EXPECT_EQ(m_log->gui.count, 0);

    // GuiOpen's flag: true for index 1 only.
    for (int32_t open_index : {1, 0, 2, -1}) dispatch(0, open_index);
    ASSERT_EQ(m_log->gui.count, 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m_log->gui.calls[k].operation, 0);
    EXPECT_EQ(m_log->gui.calls[0].flag, 1);
    EXPECT_EQ(m_log->gui.calls[1].flag, 0);
    EXPECT_EQ(m_log->gui.calls[2].flag, 0);
    EXPECT_EQ(m_log->gui.calls[3].flag, 0);

    m_log->gui.count = 0;
    // Opcodes 2 to 12 each record an operation numbered like the opcode, and they are checked in
    // order.
    for (int32_t opcode = 2; opcode <= 12; ++opcode) dispatch(opcode, index);
    ASSERT_EQ(m_log->gui.count, 11);
    for (int k = 0; k < 11; ++k) {
        const TestGuiCall& call = m_log->gui.calls[k];
        const int32_t opcode = k + 2;
        SCOPED_TRACE(::testing::Message() << "opcode " << opcode);
        EXPECT_EQ(call.operation, opcode);
        EXPECT_EQ(call.object, object);
        // These flags list the arguments each opcode passes on; anything not passed must arrive as
        // zero or null. For example, opcode 2 takes the index and the pointer, and opcodes 3 to 5
        // take all four arguments.
        const bool takes_index = opcode == 2 || (opcode >= 3 && opcode <= 6) || opcode == 11 || opcode == 12;
        const bool takes_value = opcode >= 3 && opcode <= 6;
        const bool takes_pointer = opcode >= 2 && opcode <= 9 && opcode != 7;
        const bool takes_float = opcode >= 3 && opcode <= 5;
        EXPECT_EQ(call.index, takes_index ? index : 0);
        EXPECT_EQ(call.value, takes_value ? value : 0);
        EXPECT_EQ(call.pointer, takes_pointer ? pointer : nullptr);
        EXPECT_EQ(call.float_value, takes_float ? float_value : 0.0f);
        // Opcode 7 hands over a pair: the index, then the object itself.
        EXPECT_EQ(call.pair_index, opcode == 7 ? index : 0);
        EXPECT_EQ(call.pair_object, opcode == 7 ? object : nullptr);
    }

    // Opcode 1: GuiClose, then the destructor.
    m_log->gui.count = 0;
    // Opcode 1 answers 1 and records two operations: GuiClose as 1, then the destructor as 100.
    EXPECT_EQ(dispatch(1, index), 1);
    ASSERT_EQ(m_log->gui.count, 2);
    EXPECT_EQ(m_log->gui.calls[0].operation, 1);
    EXPECT_EQ(m_log->gui.calls[1].operation, 100);
    EXPECT_EQ(m_log->gui.destroyed, 1);
}
