#include "run/long_options.h"

#include <algorithm>

#include "common/ascii.h"

namespace tallyrun {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Longer words are no typo of a long option; the bound also keeps the
// table below small whatever the argument's length.
constexpr std::size_t TYPO_MAX = 2;
constexpr std::size_t COMPARED_LENGTH_MAX = 40;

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

// "--" and two letters: the form of a long option, refused unless known.
bool has_long_option_form(std::string_view word) {
    return word.size() >= 4 && word[0] == '-' && word[1] == '-' && is_letter(word[2]) && is_letter(word[3]);
}

// The word without its leading prefix signs.
std::string_view letters_of(std::string_view word) {
    const std::size_t start = word.find_first_not_of("-+/");
    return start == std::string_view::npos ? std::string_view() : word.substr(start);
}

std::string_view name_of(const LongOptionName& known) { return known.word.substr(2); }

// The letters of an option word that names a letter and its value.
bool is_letter_with_value(std::string_view letters) {
    return letters.size() >= 2 && (letters[1] == '=' || letters[1] == ':');
}

// "-dry" and its like, the first letters of --dry-run: read as option d,
// whose value is ignored, they would mail the net for real. (The first
// letters of the other long options read as option r with a value: a
// subject, which a dry run of that mistake shows.)
constexpr std::string_view DRY_RUN_NAME = "dry-run";
constexpr std::size_t ABBREVIATION_MIN = 3;

bool abbreviates_dry_run(std::string_view letters) {
    return letters.size() >= ABBREVIATION_MIN && letters.size() <= DRY_RUN_NAME.size() &&
           equal_ignoring_case(letters, DRY_RUN_NAME.substr(0, letters.size()));
}

// The closest long option to the letters, of the guarded ones only or of
// all, within TYPO_MAX; --dry-run for its first letters.
std::optional<std::string_view> closest(std::string_view letters, bool guarded_only) {
    if (letters.empty() || letters.size() > COMPARED_LENGTH_MAX) {
        return std::nullopt;
    }
    if (abbreviates_dry_run(letters)) {
        return "--dry-run";
    }
    std::optional<std::string_view> found;
    std::size_t best = TYPO_MAX + 1;
    for (const LongOptionName& known : LONG_OPTIONS) {
        if (guarded_only && !known.guarded) {
            continue;
        }
        const std::size_t distance = edit_distance(letters, name_of(known));
        if (distance < best) {
            best = distance;
            found = known.word;
        }
    }
    return found;
}

bool is_refused(std::string_view word) {
    if (known_long_option(word)) {
        return false;
    }
    if (has_long_option_form(word)) {
        return true;
    }
    const std::string_view letters = letters_of(word);
    return !is_letter_with_value(letters) && closest(letters, true).has_value();
}

}  // namespace

std::optional<LongOption> known_long_option(std::string_view word) {
    for (const LongOptionName& known : LONG_OPTIONS) {
        if (equal_ignoring_case(word, known.word)) {
            return known.option;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> closest_long_option(std::string_view word) {
    return closest(letters_of(word), !has_long_option_form(word));
}

std::string refused_word_text(std::string_view word) {
    if (!is_refused(word)) {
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

LongOptionWords take_long_options(std::vector<const char*>& arguments) {
    LongOptionWords words;
    if (arguments.empty()) {
        return words;
    }
    auto kept = std::remove_if(arguments.begin() + 1, arguments.end(), [&words](const char* word) {
        if (word == nullptr) {
            return false;
        }
        const std::optional<LongOption> option = known_long_option(word);
        if (!option) {
            if (words.refusal.empty()) {
                words.refusal = refused_word_text(word);
            }
            return false;
        }
        switch (*option) {
            case LongOption::help:
            case LongOption::version:
                if (!words.alone) {
                    words.alone = *option;
                }
                break;
            case LongOption::dry_run: words.dry_run = true; break;
            case LongOption::replies: words.round.replies = true; break;
            case LongOption::replies_all:
                words.round.replies = true;
                words.round.replies_all = true;
                break;
            case LongOption::remind: words.round.remind = true; break;
            case LongOption::resume: words.round.resume = true; break;
        }
        return true;
    });
    arguments.erase(kept, arguments.end());
    return words;
}

}  // namespace tallyrun
