// Feeds arbitrary bytes to the reader of the mailer's configuration file, as
// the part of the file from the netmail directory on (the bytes before it
// are zeros, as the reader never looks at them). Beyond crashes and
// undefined behaviour it checks that a file is taken as complete exactly
// when it holds every field, and that no text outgrows its field or holds
// a NUL.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/mailer_import.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The bytes of a file in memory, handed out in pieces of at most `piece`
// bytes, as a file system may.
class MemoryFile final : public InputFile {
public:
    MemoryFile(const std::string& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    long read(char* buffer, std::size_t size) override {
        const std::size_t count = std::min({size, piece_, bytes_.size() - std::min(position_, bytes_.size())});
        std::copy_n(bytes_.data() + std::min(position_, bytes_.size()), count, buffer);
        position_ += count;
        return static_cast<long>(count);
    }
    bool seek(std::int64_t offset) override {
        if (offset < 0) {
            return false;
        }
        position_ = static_cast<std::size_t>(offset);
        return true;
    }
    const DirectoryEntry& info() const override { return info_; }

private:
    const std::string& bytes_;
    std::size_t piece_;
    std::size_t position_ = 0;
    DirectoryEntry info_;
};

// The size a text field needs in the data from `start`: up to its NUL, or
// its whole width; 0 when the data ends first.
std::size_t text_end(const std::string& data, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        if (start + i >= data.size()) {
            return 0;
        }
        if (data[start + i] == '\0') {
            return start + i + 1;
        }
    }
    return start + width;
}

}  // namespace
}  // namespace tallyrun

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace tallyrun;
    const std::size_t lead = static_cast<std::size_t>(MAILER_NETMAIL_DIR_OFFSET);
    std::string data(reinterpret_cast<const char*>(bytes), size);
    std::string file = std::string(lead, '\0') + data;
    // The first byte also chooses how the file is handed out: whole, or in
    // small pieces.
    MemoryFile stream(file, size > 0 && (bytes[0] & 1) != 0 ? 1 + bytes[0] % 97 : file.size() + 1);
    MailerFields fields = read_mailer_fields(stream);

    bool holds_all =
        text_end(data, 0, MAILER_NETMAIL_DIR_WIDTH) != 0 &&
        data.size() >= static_cast<std::size_t>(MAILER_ADDRESS_OFFSET) + 8 - lead &&
        text_end(data, static_cast<std::size_t>(MAILER_SYSOP_NAME_OFFSET) - lead, MAILER_SYSOP_NAME_WIDTH) != 0;
    check(holds_all == (fields.status == MailerFields::complete));
    if (fields.status == MailerFields::complete) {
        check(fields.netmail_dir.size() <= MAILER_NETMAIL_DIR_WIDTH);
        check(fields.sysop_name.size() <= MAILER_SYSOP_NAME_WIDTH);
        check(fields.netmail_dir.find('\0') == std::string::npos);
        check(fields.sysop_name.find('\0') == std::string::npos);
        check(data.compare(0, fields.netmail_dir.size(), fields.netmail_dir) == 0);
    }
    return 0;
}
