/*
 * Writes a file under a hidden name and gives it its real name only once it is whole. The calls go
 * in order: write, then complete, which closes the output, then publish, which renames without
 * replacing. The output pointer and the path together record how far a file has come, and the
 * destructor removes whatever was not published. The functions at the end create such files and
 * sort what stands at a path into kinds.
 */
#include "platform/hidden_temporary.h"

namespace tallyrun {
namespace {

class HiddenTemporaryFile final : public UnpublishedFile {
public:
    HiddenTemporaryFile(FileSystem& files, std::string path, std::unique_ptr<OutputFile> output)
        : files_(files), path_(std::move(path)), output_(std::move(output)) {}
    // Closes before removing, since some systems refuse to remove an open file.
    ~HiddenTemporaryFile() override {
        output_.reset();  // closed; what closing reports no longer matters
        if (!path_.empty()) {
            files_.remove(path_);
        }
    }
    HiddenTemporaryFile(const HiddenTemporaryFile&) = delete;
    HiddenTemporaryFile& operator=(const HiddenTemporaryFile&) = delete;

    bool write(std::string_view bytes) override {
        if (output_ && output_->write(bytes)) {
            return true;
        }
        if (output_) {
            reason_ = output_->failure_reason();
        }
        return false;
    }

    // The reason is copied out before the output that holds it is destroyed. If closing fails the
    // file is removed at once, and the empty path makes a later publish fail. A second call
    // returns false.
    bool complete() override {
        if (!output_) {
            return false;
        }
        const bool closed = output_->close();
        if (!closed) {
            reason_ = output_->failure_reason();
        }
        output_.reset();
        if (!closed) {
            files_.remove(path_);
            path_.clear();
        }
        return closed;
    }

    // Refused while the output is still open or once the path is gone. When the rename fails the
    // path stays, so another name can be tried or the destructor cleans up.
    RenameResult publish(const std::string& path) override {
        if (output_ || path_.empty()) {
            return RenameResult::failed;
        }
        const RenameResult renamed = files_.rename_without_replacing(path_, path);
        if (renamed == RenameResult::renamed) {
            path_.clear();
        }
        return renamed;
    }

    std::string failure_reason() const override { return reason_; }

private:
    FileSystem& files_;
    std::string path_;  // empty once published or removed
    std::unique_ptr<OutputFile> output_;
    std::string reason_;  // of the last write or close that failed
};

}  // namespace

UnpublishedResult create_hidden_temporary(FileSystem& files, const std::string& path) {
    return hidden_temporary_of(files, path, files.create_new(path));
}

UnpublishedResult hidden_temporary_of(FileSystem& files, const std::string& path, CreateResult created) {
    UnpublishedResult result;
    result.status = created.status;
    result.reason = std::move(created.reason);
    if (created.status == CreateResult::Status::created) {
        result.file = std::make_unique<HiddenTemporaryFile>(files, path, std::move(created.file));
    }
    return result;
}

NameKind FileReader::name_kind(const std::string& path) {
    const PathInfo info = stat(path);
    if (info.status == FileStatus::missing) {
        return NameKind::none;
    }
    // A path that cannot be examined counts as other, not none, so it is not mistaken for a free
    // name.
    if (info.status != FileStatus::ok) {
        return NameKind::other;
    }
    switch (info.entry.kind) {
        case FileKind::regular: return NameKind::regular;
        case FileKind::directory: return NameKind::directory;
        case FileKind::other:
        case FileKind::unknown: break;
    }
    return NameKind::other;
}

UnpublishedResult FileSystem::create_unpublished(const std::string& directory, const std::string& hidden_name) {
    // The two are joined as they are, so directory must bring its own trailing separator.
    return create_hidden_temporary(*this, directory + hidden_name);
}

}  // namespace tallyrun
