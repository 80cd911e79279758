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
        UnpublishedResult created = files_.create_unpublished(directory, hidden_name());
        if (created.status == CreateResult::Status::created) {
            // The name is free again once this file is named or removed:
            // the next message tries it first.
            output_ = std::move(created.file);
            completed_ = false;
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

// The same name serves message after message until one is found taken.
const std::string& MessageFile::hidden_name() {
    if (hidden_name_.empty() || hidden_name_sequence_ != sequence_) {
        hidden_name_ = temporary_message_name(process_id_, sequence_);
        hidden_name_sequence_ = sequence_;
    }
    return hidden_name_;
}

bool MessageFile::write_out(std::string_view bytes) {
    if (bytes.empty() || output_->write(bytes)) {
        return true;
    }
    failure_reason_ = output_->failure_reason();
    return false;
}

bool MessageFile::write(std::string_view bytes) {
    if (!is_open()) {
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

bool MessageFile::write_taking(std::string& bytes) {
    if (is_open() && buffer_.empty() && bytes.size() <= BUFFER_SIZE) {
        buffer_.swap(bytes);
        return true;
    }
    const bool written = write(bytes);
    bytes.clear();
    return written;
}

bool MessageFile::close() {
    if (!is_open()) {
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
    bool completed = output_->complete();
    if (written && !completed) {
        failure_reason_ = output_->failure_reason();
    }
    if (!written || !completed) {
        discard();
        return false;
    }
    completed_ = true;
    return true;
}

MessageFile::Naming MessageFile::name_as(const std::string& path) {
    if (!output_ || !completed_) {
        return Naming::failed;
    }
    switch (output_->publish(path)) {
        case RenameResult::renamed: output_.reset(); return Naming::named;
        case RenameResult::taken: return Naming::taken;
        case RenameResult::failed: break;
    }
    return Naming::failed;
}

void MessageFile::discard() {
    output_.reset();  // what is not named goes with it
    buffer_.clear();
    completed_ = false;
}

}  // namespace tallyrun
