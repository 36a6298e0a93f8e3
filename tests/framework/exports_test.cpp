// The two exports and the records they hand out, read word by word as the
// 32-bit host reads them.
#include <cstring>

#include "framework_fixture.h"

namespace {
std::vector<intptr_t> Words(const void* record, size_t bytes) {
    std::vector<intptr_t> words;
    const auto* base = static_cast<const unsigned char*>(record);
    for (size_t offset = 0; offset < bytes;) {
        // 32-bit fields, or pointer-sized where the record holds an address.
        words.push_back(0);
        std::memcpy(&words.back(), base + offset, 4);
        offset += 4;
    }
    return words;
}
}  // namespace

using ExportsTest = FrameworkTest;

TEST_F(ExportsTest, DescriptorFillsOnlyItsOwnWordsForIndexZero) {
    SEModuleDescriptor descriptor;
    std::memset(&descriptor, 0xFF, sizeof descriptor);
    ASSERT_EQ(m_library->getModuleProperties()(0, &descriptor), 1);
    EXPECT_STREQ(descriptor.identifier, "TEST_Module");
    EXPECT_STREQ(descriptor.name, "Test Module");
    EXPECT_STREQ(descriptor.about_text, "Test module\nVer:1.00\nFramework tests only");
    EXPECT_EQ(descriptor.sdk_version, 2240);
    const auto* host_words = reinterpret_cast<const unsigned char*>(&descriptor.host_reserved);
    for (size_t i = 0; i < sizeof descriptor.host_reserved; ++i) EXPECT_EQ(host_words[i], 0xFF) << i;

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
    for (const Case& c : cases) EXPECT_EQ(m_library->makeModule()(c.index, c.kind, nullptr, 5), nullptr) << c.index << "," << c.kind;
    EXPECT_EQ(m_log->destroyed, 0);  // nothing was made, so nothing destroyed
}

TEST_F(ExportsTest, AudioRecordReadsWordByWord) {
    auto* record = static_cast<SEModuleRecord*>(m_library->makeModule()(0, MODULE_KIND_AUDIO, nullptr, 7));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->magic, 0x5345507B);
    EXPECT_EQ(std::memcmp(record, "\x7B\x50\x45\x53", 4), 0);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->host_value, 7);
    EXPECT_NE(record->owner, nullptr);
    EXPECT_EQ(record->reserved0, 0);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_NE(record->process_entry, nullptr);
    EXPECT_NE(record->event_entry, nullptr);
    for (int32_t word : record->reserved1) EXPECT_EQ(word, 0);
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
    EXPECT_EQ(second->dispatcher, record->dispatcher);
    EXPECT_EQ(second->process_entry, record->process_entry);  // both start on ProcessNothing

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
    if (sizeof(void*) == 4) {
        auto words = Words(record, 40);
        EXPECT_EQ(words[2], reinterpret_cast<intptr_t>(record->dispatcher));
        EXPECT_EQ(words[3], 11);
    }
    auto* as_module = reinterpret_cast<SEModuleRecord*>(record);
    int pair_target = 0;
    for (int32_t opcode : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 99, -1})
        EXPECT_EQ(record->dispatcher(as_module, opcode, 1, 2, &pair_target, 0.5f), 0) << opcode;
    EXPECT_EQ(record->dispatcher(as_module, 1, 0, 0, nullptr, 0.0f), 1);
}
