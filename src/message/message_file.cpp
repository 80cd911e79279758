#include "message/message_file.h"

#include "message/message_temporaries.h"

namespace tallyrun {
namespace {

// Names of this process that are taken already belong to a process of
// the same number that was killed and whose file no run has removed yet;
// so many of them mean something else is wrong.
constexpr int CREATE_ATTEMPTS = 1000;

}  // namespace

bool MessageFile::create(const std::string& directory) {
    discard();
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        std::string path = directory + temporary_message_name(process_id_, sequence_);
        CreateResult created = files_.create_new(path);
        if (created.status == CreateResult::Status::created) {
            // The name is free again once this file is named or removed:
            // the next message tries it first.
            output_ = std::move(created.file);
            temporary_path_ = std::move(path);
            return true;
        }
        if (created.status == CreateResult::Status::failed) {
            failure_reason_ = std::move(created.reason);
            return false;
        }
        ++sequence_;
    }
    return false;
}

bool MessageFile::write_out(std::string_view bytes) {
    if (bytes.empty() || output_->write(bytes)) {
        return true;
    }
    failure_reason_ = output_->failure_reason();
    return false;
}

bool MessageFile::write(std::string_view bytes) {
    if (!output_) {
        return false;
    }
    if (buffer_.size() + bytes.size() <= BUFFER_SIZE) {
        buffer_.append(bytes);
        return true;
    }
    bool written = write_out(buffer_);
    buffer_.clear();
    if (!written) {
        return false;
    }
    if (bytes.size() >= BUFFER_SIZE) {
        return write_out(bytes);
    }
    buffer_.append(bytes);
    return true;
}

bool MessageFile::close() {
    if (!output_) {
        return false;
    }
    // Every byte is handed to the file system before the file can get its
    // message name, so no tosser ever reads a half message and a run that
    // is ended leaves none. The file is not forced to the disk (fsync):
    // that cost over half a millisecond a message, several times all the
    // rest of the work; the writer forces all the run's messages at once
    // before the run ends (MessageWriter::sync_messages).
    bool written = write_out(buffer_);
    buffer_.clear();
    // A file system that takes the bytes only now (a network or user-space
    // one) reports a failed write here.
    bool closed = output_->close();
    if (written && !closed) {
        failure_reason_ = output_->failure_reason();
    }
    output_.reset();
    if (!written || !closed) {
        discard();
        return false;
    }
    return true;
}

MessageFile::Naming MessageFile::name_as(const std::string& path) {
    if (output_ || temporary_path_.empty()) {
        return Naming::failed;
    }
    switch (files_.rename_without_replacing(temporary_path_, path)) {
        case RenameResult::renamed:
            temporary_path_.clear();
            return Naming::named;
        case RenameResult::taken:
            return Naming::taken;
        case RenameResult::failed:
            break;
    }
    return Naming::failed;
}

void MessageFile::discard() {
    output_.reset();  // closed; what closing reports no longer matters
    buffer_.clear();
    if (!temporary_path_.empty()) {
        files_.remove(temporary_path_);
        temporary_path_.clear();
    }
}

}  // namespace tallyrun
