// A WAV file of 32-bit float samples written as a render goes, so that a
// render of an hour takes the memory of a second. The blocks gather in a
// buffer of a few seconds' worth that goes to the file in one write: one
// write per host block would cost the kernel more than the patch's cheaper
// modules cost in processing.
//
// The samples go to "<path>.part" and the file takes its name only when it
// is complete: a render that fails or is interrupted leaves no WAV file
// behind (and an existing one untouched).
#ifndef TOOLS_MODHOST_WAV_STREAM_H
#define TOOLS_MODHOST_WAV_STREAM_H

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

namespace modhost {

class WavStream {
public:
    WavStream() = default;
    ~WavStream();  // abandons an unfinished file
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    // False, with the reason in `error`, when the file cannot be created.
    bool open(const std::string& path, int sample_rate, int channels, std::string* error);
    // `frames` frames of interleaved samples.
    bool write(const float* interleaved, int64_t frames, std::string* error);
    // Completes the header and gives the file its name.
    bool finish(std::string* error);
    // Removes what was written.
    void abandon();

    // Calls that reached the file (sf_writef_float), for the summary.
    int64_t fileWrites() const { return m_file_writes; }

private:
    bool flush(std::string* error);

    static constexpr size_t kBufferSamples = size_t{1} << 20;  // 4 MiB: 12 s of stereo at 44.1 kHz
    std::vector<float> m_buffer;
    size_t m_buffered = 0;  // samples (not frames) in m_buffer
    int m_channels = 1;
    int64_t m_file_writes = 0;
    std::string m_path;
    std::string m_partial_path;
    SNDFILE* m_file = nullptr;
};

// Gives a float WAV file's format chunk the two-byte extension size that
// readers of non-PCM formats look for (libsndfile writes the 16-byte form),
// taking the two bytes from the padding chunk in front of the data, so that
// no sample moves. False when the file is not laid out that way.
bool ExtendFloatFormatChunk(const std::string& path, std::string* error);

}  // namespace modhost

#endif
