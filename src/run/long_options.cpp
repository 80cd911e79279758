/*
 * Tells long option words from words of the option language and words the refusal of an unknown
 * one. unknown_long_option_text first lets known words and other words through with an empty
 * result, then asks closest_long_option for a suggestion. For "--dryrun" one inserted dash gives
 * "--dry-run", so that is suggested.
 */
#include "run/long_options.h"

#include <algorithm>
#include <vector>

#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The optimal string alignment distance, letter case not counted: a
// swapped pair of neighbours is one typo, as "--dyr-run" is.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::size_t columns = b.size() + 1;
    // Cell (i, j) holds the edits that turn the first i characters of a into the first j of b; row
    // and column 0 stand for an empty beginning.
    std::vector<std::size_t> d((a.size() + 1) * columns);
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
    for (std::size_t i = 0; i <= a.size(); ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // In "--dyr-run" the pair "yr" stands for "ry": one edit from the cell two back on the
            // diagonal, where two replacements would cost 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
            }
        }
    }
    return at(a.size(), b.size());
}

// Longer words are no typo of a known option; the bound also keeps the
// table above small whatever the argument's length.
constexpr std::size_t TYPO_MAX = 2;
constexpr std::size_t COMPARED_LENGTH_MAX = 40;

}  // namespace

// The length is tested first, so the four characters can be read.
bool is_long_option_word(std::string_view word) {
    return word.size() >= 4 && word[0] == '-' && word[1] == '-' && is_letter(word[2]) && is_letter(word[3]);
}

std::optional<std::string_view> known_long_option(std::string_view word) {
    for (std::string_view known : LONG_OPTIONS) {
        if (equal_ignoring_case(word, known)) {
            return known;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> closest_long_option(std::string_view word) {
    if (word.size() > COMPARED_LENGTH_MAX) {
        return std::nullopt;
    }
    std::optional<std::string_view> closest;
    // One above the limit, so a distance of 3 finds nothing. On a tie the earlier entry of
    // LONG_OPTIONS stays.
    std::size_t best = TYPO_MAX + 1;
    for (std::string_view known : LONG_OPTIONS) {
        const std::size_t distance = edit_distance(word, known);
        if (distance < best) {
            best = distance;
            closest = known;
        }
    }
    return closest;
}

std::string unknown_long_option_text(std::string_view word) {
    if (!is_long_option_word(word) || known_long_option(word)) {
        return {};
    }
    std::string text = "Unknown option ";
    text += word;
    text += '\n';
    if (std::optional<std::string_view> meant = closest_long_option(word)) {
        text += "did you mean ";
        text += *meant;
        text += "?\n";
    }
    text += "see tallyrun --help\n";
    return text;
}

}  // namespace tallyrun
