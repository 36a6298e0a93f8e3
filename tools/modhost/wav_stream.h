// A WAV file of 32-bit float samples written as a render goes, so that a
// render of an hour takes the memory of a second.
//
// The samples are gathered into a buffer of about a megabyte and written in
// few large writes: one write per block would cost a system call every 64
// samples. They go to "<path>.part", and the file takes its name only when it
// is complete: a render that fails or is interrupted leaves no WAV file
// behind (and an existing one untouched).
//
// The layout is the one readers of non-PCM WAV files expect: a format chunk
// of 18 bytes (IEEE float, no extension bytes), a fact chunk with the frame
// count, then the data.
#ifndef TOOLS_MODHOST_WAV_STREAM_H
#define TOOLS_MODHOST_WAV_STREAM_H

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace modhost {

class WavStream {
public:
    WavStream() = default;
    ~WavStream();  // abandons an unfinished file
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    // False, with the reason in `error`, when the file cannot be created.
    bool open(const std::string& path, int sample_rate, int channels, std::string* error);
    // `frames` frames, one array of samples per channel: interleaved on the way.
    bool writeChannels(const float* const* channels, int64_t frames, std::string* error);
    // Completes the header and gives the file its name.
    bool finish(std::string* error);
    // Removes what was written.
    void abandon();

    // Writes that reached the file, header included (for the summary).
    int64_t fileWrites() const { return m_file_writes; }

private:
    bool flush(std::string* error);
    bool writeHeader(std::string* error);

    std::string m_path;
    std::string m_partial_path;
    std::FILE* m_file = nullptr;
    // Interleaved samples not yet written (WAV's little-endian floats, as
    // every target of this host stores them); no zero fill before use.
    std::unique_ptr<float[]> m_pending;
    size_t m_pending_samples = 0;
    int m_sample_rate = 0;
    int m_channels = 0;
    int64_t m_frames = 0;
    int64_t m_file_writes = 0;
};

}  // namespace modhost

#endif
