#pragma once

// Searches of a text for any of a few bytes, sixteen bytes a step where the
// processor has SSE2 and a byte at a time where it has not. Every line of a
// nodelist and of a message goes through them: a search for any of several
// bytes through memchr would ask anew for each of them.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallyrun {

inline constexpr std::size_t BYTE_BLOCK = 16;

// A few bytes looked for together, e.g. the ends of a line.
template <char... BYTES>
struct ByteSet {
    // Bit i set when text[i] is one of the bytes, for i below count (count
    // at most BYTE_BLOCK; text holds count bytes).
    static std::uint32_t marks(const char* text, std::size_t count) {
#if defined(__SSE2__)
        if (count == BYTE_BLOCK) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
            __m128i found = _mm_setzero_si128();
            ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(BYTES)))), ...);
            return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
        }
#endif
        // The tail of a text (and all of it, without SSE2), so the tests
        // run this loop too.
        std::uint32_t found = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (((text[i] == BYTES) || ...)) {
                found |= std::uint32_t{1} << i;
            }
        }
        return found;
    }

    // The position of the first of the bytes in text from position on, or
    // the text's size when there is none.
    static std::size_t find_first(std::string_view text, std::size_t position) {
        while (position < text.size()) {
            const std::size_t count = std::min(text.size() - position, BYTE_BLOCK);
            if (const std::uint32_t found = marks(text.data() + position, count)) {
                return position + static_cast<std::size_t>(std::countr_zero(found));
            }
            position += count;
        }
        return text.size();
    }
};

// The bytes up to MAX (as unsigned bytes) and a few more: a wider net than
// a ByteSet, cast with fewer steps, for a reader that looks at each byte it
// catches (most texts hold no control bytes but those it looks for).
template <unsigned char MAX, char... EXTRA>
struct LowBytes {
    // Bit i set when text[i] is at most MAX or one of EXTRA, for i below
    // count (count at most BYTE_BLOCK; text holds count bytes).
    static std::uint32_t marks(const char* text, std::size_t count) {
#if defined(__SSE2__)
        if (count == BYTE_BLOCK) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
            __m128i found = _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(static_cast<char>(MAX))), block);
            ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(EXTRA)))), ...);
            return static_cast<std::uint32_t>(_mm_movemask_epi8(found));
        }
#endif
        std::uint32_t found = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (static_cast<unsigned char>(text[i]) <= MAX || ((text[i] == EXTRA) || ...)) {
                found |= std::uint32_t{1} << i;
            }
        }
        return found;
    }
};

}  // namespace tallyrun
