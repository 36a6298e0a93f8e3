/*
 * Writes 32-bit float WAV files under the target name plus ".part", buffering interleaved samples
 * in a fixed array and writing it out whenever it fills. open writes a header with zero counts.
 * writeChannels may be called any number of times after it. finish flushes, rewrites the header
 * with the final counts, closes the file and renames it to the target name. abandon, also run by
 * the destructor, closes and deletes the partial file, so an unfinished stream leaves no file.
 */
#include "wav_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace modhost {

namespace {
constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint32_t kBytesPerSample = 4;
constexpr uint32_t kFormatChunkBytes = 18;  // the 16 of PCM and a zero extension size
// RIFF header 12, format chunk 8 + 18, fact chunk 8 + 4, data chunk header 8.
constexpr size_t kHeaderBytes = 12 + 8 + kFormatChunkBytes + 8 + 4 + 8;
// 262144 floats of 4 bytes each.
constexpr size_t kFlushSamples = 1 << 18;  // a megabyte a write
// A RIFF file counts its bytes in 32 bits.
constexpr uint64_t kLargestDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void Put16(std::vector<unsigned char>& out, uint32_t value) {
    // Least significant byte first: 0x1234 is written as 34 12.
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void Put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

WavStream::~WavStream() { abandon(); }

bool WavStream::open(const std::string& path, int sample_rate, int channels, std::string* error) {
    // Any earlier stream is closed and its partial file deleted before the new one starts.
    abandon();
    if (sample_rate <= 0 || channels <= 0 || channels > 0xFFFF) {
        *error = "a WAV file needs a positive sample rate and 1 to 65535 channels";
        return false;
    }
    m_path = path;
    m_partial_path = path + ".part";
    m_sample_rate = sample_rate;
    m_channels = channels;
    m_frames = 0;
    m_file_writes = 0;
    m_file = std::fopen(m_partial_path.c_str(), "wb");
    if (m_file == nullptr) {
        *error = SystemError("cannot create the file");
        m_partial_path.clear();
        return false;
    }
    m_pending.reset(new float[kFlushSamples]);
    m_pending_samples = 0;
    // The header as it stands for no samples; finish() writes the counts.
    return writeHeader(error);
}

bool WavStream::writeChannels(const float* const* channels, int64_t frames, std::string* error) {
    if (m_file == nullptr || frames < 0) {
        *error = m_file == nullptr ? "the file is not open" : "a negative frame count";
        return false;
    }
    // Checked before anything is buffered. With 2 channels, 8 bytes a frame, at most 536870905
    // frames fit.
    if (static_cast<uint64_t>(m_frames + frames) * m_channels * kBytesPerSample > kLargestDataBytes) {
        *error = "more samples than a WAV file can hold";
        return false;
    }
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are written in the machine's byte order");
    for (int64_t done = 0; done < frames;) {
        // Room is counted in whole frames. With 3 channels the 262144 slots hold 87381 frames and
        // one slot stays unused.
        const size_t room = (kFlushSamples - m_pending_samples) / static_cast<size_t>(m_channels);
        const auto take = static_cast<int64_t>(std::min<uint64_t>(room, static_cast<uint64_t>(frames - done)));
        float* out = m_pending.get() + m_pending_samples;
        for (int c = 0; c < m_channels; ++c) {
            const float* samples = channels[c] + done;
            // Interleaving: sample i of channel c goes to slot i times channels plus c.
            for (int64_t i = 0; i < take; ++i) out[i * m_channels + c] = samples[i];
        }
        m_pending_samples += static_cast<size_t>(take) * static_cast<size_t>(m_channels);
        done += take;
        // Only a buffer filled to its frame room is written out. A smaller remainder stays pending
        // for the next call or for finish.
        if (static_cast<size_t>(take) == room && !flush(error)) return false;
    }
    m_frames += frames;
    return true;
}

bool WavStream::flush(std::string* error) {
    if (m_pending_samples == 0) return true;
    ++m_file_writes;
    if (std::fwrite(m_pending.get(), sizeof(float), m_pending_samples, m_file) != m_pending_samples) {
        *error = SystemError("cannot write the samples");
        return false;
    }
    m_pending_samples = 0;
    return true;
}

bool WavStream::writeHeader(std::string* error) {
    // Fits in 32 bits because writeChannels refuses counts past kLargestDataBytes.
    const uint32_t data_bytes = static_cast<uint32_t>(static_cast<uint64_t>(m_frames) * m_channels * kBytesPerSample);
    const uint32_t block_align = static_cast<uint32_t>(m_channels) * kBytesPerSample;
    std::vector<unsigned char> header;
    PutTag(header, "RIFF");
    Put32(header, static_cast<uint32_t>(kHeaderBytes - 8) + data_bytes);
    PutTag(header, "WAVE");
    PutTag(header, "fmt ");
    Put32(header, kFormatChunkBytes);
    Put16(header, kFormatIeeeFloat);
    Put16(header, static_cast<uint32_t>(m_channels));
    Put32(header, static_cast<uint32_t>(m_sample_rate));
    // Bytes per second: 48000 Hz stereo gives 48000 times 8, which is 384000.
    Put32(header, static_cast<uint32_t>(m_sample_rate) * block_align);
    Put16(header, block_align);
    Put16(header, 8 * kBytesPerSample);
    Put16(header, 0);  // no further format bytes
    PutTag(header, "fact");
    Put32(header, 4);
    Put32(header, static_cast<uint32_t>(m_frames));
    PutTag(header, "data");
    Put32(header, data_bytes);
    ++m_file_writes;
    if (std::fwrite(header.data(), 1, header.size(), m_file) != header.size()) {
        *error = SystemError("cannot write the WAV header");
        return false;
    }
    return true;
}

bool WavStream::finish(std::string* error) {
    if (m_file == nullptr) {
        *error = "the file is not open";
        return false;
    }
    // Short-circuits: a failed flush skips the seek and the header. The file is closed in every
    // case.
    const bool written = flush(error) && std::fseek(m_file, 0, SEEK_SET) == 0 && writeHeader(error);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!written || !closed) {
        // When an earlier step failed, error already holds its message. Only a failed close sets a
        // new one here.
        if (written) *error = SystemError("cannot complete the file");
        // m_file is already null, so abandon only deletes the partial file.
        abandon();
        return false;
    }
    // A name taken only now: a file of that name is replaced whole or not at all.
    bool named = std::rename(m_partial_path.c_str(), m_path.c_str()) == 0;
#ifdef _WIN32
    // Windows renames onto no existing file.
    if (!named) {
        // Deletes the old target and renames again.
        std::remove(m_path.c_str());
        named = std::rename(m_partial_path.c_str(), m_path.c_str()) == 0;
    }
#endif
    if (!named) {
        *error = SystemError("cannot name the file");
        abandon();
        return false;
    }
    // Cleared so abandon and the destructor no longer remove anything under that name.
    m_partial_path.clear();
    return true;
}

void WavStream::abandon() {
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
    if (!m_partial_path.empty()) std::remove(m_partial_path.c_str());
    m_partial_path.clear();
    // Samples still pending are discarded, not written.
    m_pending_samples = 0;
}

}  // namespace modhost
