#include "wav_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace modhost {

namespace {
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kLongestHeaderBytes = 4096;
constexpr uint16_t kFormatIeeeFloat = 3;

uint32_t ReadWord(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
void WriteWord(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}
}  // namespace

WavStream::~WavStream() { abandon(); }

bool WavStream::open(const std::string& path, int sample_rate, int channels, std::string* error) {
    m_path = path;
    m_partial_path = path + ".part";
    m_channels = channels > 0 ? channels : 1;
    // Whole frames only, so that a flush writes whole frames.
    m_buffer.assign(kBufferSamples - kBufferSamples % static_cast<size_t>(m_channels), 0.0f);
    m_buffered = 0;
    m_file_writes = 0;
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    m_file = sf_open(m_partial_path.c_str(), SFM_WRITE, &info);
    if (m_file == nullptr) {
        *error = sf_strerror(nullptr);
        return false;
    }
    // The samples are what the modules wrote: no peak chunk, no clipping.
    sf_command(m_file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return true;
}

bool WavStream::write(const float* interleaved, int64_t frames, std::string* error) {
    size_t left = static_cast<size_t>(frames) * static_cast<size_t>(m_channels);
    while (left > 0) {
        const size_t take = std::min(left, m_buffer.size() - m_buffered);
        std::copy(interleaved, interleaved + take, m_buffer.begin() + static_cast<std::ptrdiff_t>(m_buffered));
        m_buffered += take;
        interleaved += take;
        left -= take;
        if (m_buffered == m_buffer.size() && !flush(error)) return false;
    }
    return true;
}

bool WavStream::flush(std::string* error) {
    if (m_buffered == 0) return true;
    const auto frames = static_cast<sf_count_t>(m_buffered / static_cast<size_t>(m_channels));
    ++m_file_writes;
    m_buffered = 0;
    if (sf_writef_float(m_file, m_buffer.data(), frames) == frames) return true;
    *error = sf_strerror(m_file);
    return false;
}

bool WavStream::finish(std::string* error) {
    if (!flush(error)) {
        abandon();
        return false;
    }
    if (sf_close(m_file) != 0) {
        m_file = nullptr;
        *error = "the file could not be completed";
        abandon();
        return false;
    }
    m_file = nullptr;
    if (!ExtendFloatFormatChunk(m_partial_path, error) || std::rename(m_partial_path.c_str(), m_path.c_str()) != 0) {
        if (error->empty()) *error = std::string("cannot name the file: ") + std::strerror(errno);
        abandon();
        return false;
    }
    m_partial_path.clear();
    return true;
}

void WavStream::abandon() {
    if (m_file != nullptr) sf_close(m_file);
    m_file = nullptr;
    if (!m_partial_path.empty()) std::remove(m_partial_path.c_str());
    m_partial_path.clear();
}

bool ExtendFloatFormatChunk(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) {
        *error = "cannot reopen the file";
        return false;
    }
    std::vector<unsigned char> head(kLongestHeaderBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    // The chunks between the RIFF header and the data, rebuilt with the
    // format chunk two bytes longer and the padding chunk two bytes shorter.
    std::vector<unsigned char> rebuilt;
    bool format_found = false, padding_found = false, data_found = false;
    size_t position = kRiffHeaderBytes;
    while (position + kChunkHeaderBytes <= head.size()) {
        const unsigned char* chunk = head.data() + position;
        const uint32_t size = ReadWord(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            data_found = true;
            break;
        }
        const size_t next = position + kChunkHeaderBytes + size + (size & 1);
        if (next > head.size()) break;
        std::vector<unsigned char> body(chunk + kChunkHeaderBytes, chunk + kChunkHeaderBytes + size);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size == 16 && (body[0] | body[1] << 8) == kFormatIeeeFloat) {
            body.push_back(0);  // no further format bytes
            body.push_back(0);
            format_found = true;
        } else if (std::memcmp(chunk, "PAD ", 4) == 0 && size >= 2 && !padding_found && size % 2 == 0) {
            body.resize(body.size() - 2);
            padding_found = true;
        }
        const size_t at = rebuilt.size();
        rebuilt.resize(at + kChunkHeaderBytes);
        std::memcpy(rebuilt.data() + at, chunk, 4);
        WriteWord(rebuilt.data() + at + 4, static_cast<uint32_t>(body.size()));
        rebuilt.insert(rebuilt.end(), body.begin(), body.end());
        position = next;
    }
    bool done = false;
    if (!data_found || !format_found || !padding_found || rebuilt.size() != position - kRiffHeaderBytes) {
        *error = "unexpected WAV layout from libsndfile";
    } else if (std::fseek(file, static_cast<long>(kRiffHeaderBytes), SEEK_SET) != 0 ||
               std::fwrite(rebuilt.data(), 1, rebuilt.size(), file) != rebuilt.size()) {
        *error = "cannot rewrite the WAV header";
    } else {
        done = true;
    }
    if (std::fclose(file) != 0 && done) {
        *error = "cannot rewrite the WAV header";
        done = false;
    }
    return done;
}

}  // namespace modhost
