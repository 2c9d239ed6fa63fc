// Inflating concatenated gzip members and deflating one, over zlib.
#include "jw/jw_image_gzip.h"

#include <zlib.h>

#include <algorithm>

namespace {

// The size of each slice of input handed to zlib and of the buffer its output passes through:
// 10000 bytes of input go in as 4096, 4096 and 1808.
constexpr size_t kChunk = 4096;

// An empty callback means the work is not to be stopped; calling an empty std::function would
// throw.
bool Stopped(const JwGzipStop& stop) { return stop && stop(); }

// Holds one inflate or deflate stream and ends it on every way out.
class ZStream {
public:
    explicit ZStream(bool inflating) : m_inflating(inflating) {}
    ~ZStream() {
        if (!m_open) return;
        if (m_inflating) {
            inflateEnd(&m_stream);
        } else {
            deflateEnd(&m_stream);
        }
    }
    bool Open() {
        // Window bits 31 are 15 for the largest window plus 16 for the gzip wrapper, so inflate
        // accepts gzip members alone and deflate writes a gzip header and trailer.
        const int result = m_inflating
                               ? inflateInit2(&m_stream, 31)
                               : deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
        m_open = result == Z_OK;
        return m_open;
    }
    z_stream& operator*() { return m_stream; }

private:
    // The zeroes select zlib's default allocators and must be in place before Open.
    z_stream m_stream{};
    bool m_inflating;
    bool m_open = false;
};

// Z_BUF_ERROR does not count as a failure: it says only that a call could make no progress, as
// when the call before used up the input and filled the buffer exactly.
bool Failed(int result) {
    return result == Z_NEED_DICT || result == Z_STREAM_ERROR || result == Z_DATA_ERROR || result == Z_MEM_ERROR;
}

}  // namespace

JwGzipResult JwGunzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t limit,
                      const JwGzipStop& stop) {
    out.clear();
    ZStream holder(true);
    if (Stopped(stop)) return JwGzipResult::kStopped;
    if (!holder.Open()) return JwGzipResult::kBroken;
    z_stream& z = *holder;
    uint8_t buffer[kChunk];
    size_t taken = 0;
    bool ended = false;
    while (!ended) {
        if (Stopped(stop)) return JwGzipResult::kStopped;
        const size_t n = std::min(kChunk, size - taken);
        if (n == 0) return JwGzipResult::kBroken;  // the input ends inside a member
        z.next_in = const_cast<Bytef*>(data + taken);
        z.avail_in = uInt(n);
        taken += n;
        do {
            if (Stopped(stop)) return JwGzipResult::kStopped;
            z.next_out = buffer;
            z.avail_out = kChunk;
            const int result = inflate(&z, Z_NO_FLUSH);
            if (Failed(result)) return JwGzipResult::kBroken;
            const size_t made = kChunk - z.avail_out;
            // Checked before the insert, so out never exceeds limit, while exactly limit bytes
            // pass. With a limit of 10000, two full buffers make 8192 bytes and a third is refused
            // at 12288.
            if (out.size() + made > limit) return JwGzipResult::kTooLarge;
            out.insert(out.end(), buffer, buffer + made);
            if (result == Z_STREAM_END) {
                if (z.avail_in == 0 && taken == size) {
                    ended = true;
                    break;
                }
                // The reset keeps next_in and avail_in, so the bytes left in this chunk begin the
                // next member. The continue goes to the loop condition, which leads on to a new
                // chunk once both input and pending output are used up.
                inflateReset(&z);  // another member follows
                continue;
            }
            if (result == Z_BUF_ERROR && z.avail_in == 0) break;
        } while (z.avail_out == 0 || z.avail_in > 0);
    }
    return JwGzipResult::kDone;
}

JwGzipResult JwGzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, const JwGzipStop& stop,
                    const JwGzipRead& read) {
    out.clear();
    ZStream holder(false);
    if (Stopped(stop)) return JwGzipResult::kStopped;
    if (!holder.Open()) return JwGzipResult::kBroken;
    z_stream& z = *holder;
    uint8_t buffer[kChunk];
    size_t taken = 0;
    for (;;) {
        if (Stopped(stop)) return JwGzipResult::kStopped;
        const size_t n = std::min(kChunk, size - taken);
        // The stream is finished only by a pass without input: 5000 bytes take passes of 4096, 904
        // and 0. Empty input goes straight to that pass and still gives a complete member.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = const_cast<Bytef*>(data + taken);
        z.avail_in = uInt(n);
        taken += n;
        if (n != 0 && read) read(taken);
        int result = Z_OK;
        do {
            if (Stopped(stop)) return JwGzipResult::kStopped;
            z.next_out = buffer;
            z.avail_out = kChunk;
            result = deflate(&z, flush);
            if (Failed(result)) return JwGzipResult::kBroken;
            out.insert(out.end(), buffer, buffer + (kChunk - z.avail_out));
        } while (z.avail_out == 0 && result != Z_STREAM_END);
        if (flush == Z_FINISH) return result == Z_STREAM_END ? JwGzipResult::kDone : JwGzipResult::kBroken;
    }
}
