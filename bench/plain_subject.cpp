/*
 * Sets up each subject's record so the loop's calls reach its entry with the subject as owner,
 * collects its input streams, and allocates zeroed one-block output buffers.
 */
#include "plain_subject.h"

namespace bench {

PlainSubject::PlainSubject(ProcessEntry entry, int32_t block) : m_block(block) {
    m_record.magic = kModuleRecordMagic;
    m_record.version = 1;
    m_record.owner = this;
    m_record.process_entry = entry;
}

void PlainSubject::stream(float** variable, Ring ring) { m_streams.push_back({variable, std::move(ring)}); }

float* PlainSubject::output() {
    // Each buffer sits behind its own unique_ptr, so the data pointers handed out earlier stay
    // valid as m_outputs grows.
    m_outputs.push_back(std::make_unique<std::vector<float>>(static_cast<size_t>(m_block), 0.0f));
    return m_outputs.back()->data();
}

BlockLoop PlainSubject::loop() {
    BlockLoop loop;
    loop.record = &m_record;
    loop.streams = m_streams;
    loop.block = m_block;
    return loop;
}

}  // namespace bench
