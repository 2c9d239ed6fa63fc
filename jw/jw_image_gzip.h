// The gzip layer of the image section: an entry's data are one or more gzip members one after
// the other, whose outputs together are the image file; the export writes one member. Both
// directions go through zlib in chunks of 4096 bytes and poll a stop callback before every read
// and every call into zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

enum class JwGzipResult {
    kDone = 0,      // the whole input was turned into the output
    kBroken = 1,    // not a complete sequence of gzip members, or zlib failed
    kTooLarge = 2,  // the output would pass the limit
    kStopped = 3,   // the stop callback answered true
};

// Answers true when the work is to end; the callback also lets the user interface breathe.
using JwGzipStop = std::function<bool()>;

// Told the number of input bytes taken so far, after each chunk is taken.
using JwGzipRead = std::function<void(size_t taken)>;

// The largest image file an entry may inflate to.
inline constexpr size_t kJwInflateLimit = size_t(256) << 20;

// Inflates every gzip member of the data into out (emptied first), stopping with kTooLarge
// before the output passes limit bytes. Data after the last member must form another member.
JwGzipResult JwGunzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t limit,
                      const JwGzipStop& stop);
// Deflates the data into one gzip member (default level, window bits 31, memory level 8).
JwGzipResult JwGzip(const uint8_t* data, size_t size, std::vector<uint8_t>& out, const JwGzipStop& stop,
                    const JwGzipRead& read = {});
