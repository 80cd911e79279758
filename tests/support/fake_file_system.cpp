/*
 * Answers file operations from a map that leads from normalised paths to shared inodes. An
 * operation normalises its path, looks the key up in the map and in the sets of faults, and then
 * changes the map or hands out a reader, writer or lock that shares the inode. Those handles work
 * on the inode and not on the name, so renames and removals do not disturb them. Faults are kept
 * by path, and the ones for reading and closing are fixed when a file is opened, so a test sets
 * them before that. Successful operations are appended to the logs that tests look at; syncs are
 * logged when they fail as well.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <stdexcept>

#include "platform/dos_path.h"

namespace tallyrun::test {
namespace {

// "a/./b//c/" and "a/b/c" name the same; ".." steps back, never above the
// start. The current directory is "", the root "/".
std::string normalised(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The bound includes path.size(), so the piece after the last '/' is handled too, even when it
    // is empty. "/a/../b/" gives the pieces "", "a", "..", "b" and "", which leave "/b".
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) {
            next = path.size();
        }
        std::string part = path.substr(pos, next - pos);
        // With nothing left to step back from, ".." is dropped: "../a" becomes "a" and "/../a"
        // becomes "/a".
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = next + 1;
    }
    std::string joined = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first part takes no separator, because an absolute path already has its '/' in
        // joined.
        joined += (i == 0 ? "" : "/") + parts[i];
    }
    return joined;
}

bool is_root(const std::string& normalised_path) { return normalised_path.empty() || normalised_path == "/"; }

// Works on normalised paths: "a/b" gives "a", "a" gives "" and "/a" gives "/". A root is its own
// parent, so callers test is_root() first where that matters.
std::string parent_of(const std::string& normalised_path) {
    std::size_t slash = normalised_path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : normalised_path.substr(0, slash);
}

std::string name_of(const std::string& normalised_path) {
    std::size_t slash = normalised_path.rfind('/');
    return slash == std::string::npos ? normalised_path : normalised_path.substr(slash + 1);
}

// Must be asked of the path as given, since normalised() drops the trailing '/'. A lone "/" does
// not count.
bool asks_for_directory(const std::string& path) { return path.size() > 1 && path.back() == '/'; }

// Reads from the shared inode at a position of its own. The bytes are looked up at each read, so
// later writes are seen, while info_ stays as it was at opening.
class FakeInputFile final : public InputFile {
public:
    FakeInputFile(std::shared_ptr<FakeFileSystem::Inode> inode, DirectoryEntry info, FakeFileSystem::Reads reads)
        : inode_(std::move(inode)), info_(std::move(info)), reads_(reads) {}

    long read(char* buffer, std::size_t size) override {
        // Counted before the test, so that fail_at_read = 1 fails the very first read. A seek does
        // not reset the count, and the failure is lasting.
        ++reads_done_;
        if (reads_.fail_at_read > 0 && reads_done_ >= reads_.fail_at_read) {
            return -1;
        }
        const std::string& bytes = inode_->bytes;
        std::uint64_t end = bytes.size();
        // The fault cuts the file short first and fails afterwards. With 10 bytes and
        // fail_at_offset 4, a read of 8 gives 4 bytes and the next one -1. With the offset at 10,
        // the read that would have reported the end fails instead.
        if (reads_.fail_at_offset) {
            if (position_ >= *reads_.fail_at_offset) {
                return -1;
            }
            end = std::min<std::uint64_t>(end, *reads_.fail_at_offset);
        }
        // A seek may have gone past the end; returning here also keeps end - position_ from
        // wrapping round below.
        if (position_ >= end) {
            return 0;
        }
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - position_));
        if (reads_.most_per_read > 0) {
            count = std::min(count, reads_.most_per_read);
        }
        std::copy_n(bytes.data() + position_, count, buffer);
        position_ += count;
        return static_cast<long>(count);
    }

    bool seek(std::int64_t offset) override {
        if (offset < 0) {
            return false;
        }
        position_ = static_cast<std::uint64_t>(offset);
        return true;
    }

    const DirectoryEntry& info() const override { return info_; }

private:
    std::shared_ptr<FakeFileSystem::Inode> inode_;
    DirectoryEntry info_;
    FakeFileSystem::Reads reads_;
    std::uint64_t position_ = 0;
    int reads_done_ = 0;
};

// Holds the lock of its inode until it goes.
class FakeFileLock final : public FileLock {
public:
    // Takes the lock without looking whether it is held; lock_exclusive() has to check that before
    // it makes one.
    explicit FakeFileLock(std::shared_ptr<FakeFileSystem::Inode> inode) : inode_(std::move(inode)) {
        inode_->locked = true;
    }
    ~FakeFileLock() override { inode_->locked = false; }
    // A copy would clear the flag when it goes, while the other object still counts as holding the
    // lock.
    FakeFileLock(const FakeFileLock&) = delete;
    FakeFileLock& operator=(const FakeFileLock&) = delete;

private:
    std::shared_ptr<FakeFileSystem::Inode> inode_;
};

}  // namespace

// Writes into its inode, within the room the disk has left.
class FakeOutputFile final : public OutputFile {
public:
    // Keeps a reference to the file system for the space left and the time, so the file system
    // must outlive its writers.
    FakeOutputFile(FakeFileSystem& files, std::shared_ptr<FakeFileSystem::Inode> inode, bool close_fails, bool terminal,
                   bool console_file)
        : files_(files),
          inode_(std::move(inode)),
          close_fails_(close_fails),
          terminal_(terminal),
          console_file_(console_file) {}

    bool write(std::string_view bytes) override {
        if (closed_) {
            return false;
        }
        std::size_t fits = bytes.size();
        // The room is shared by all writers and is not given back by truncating or removing. With
        // 5 bytes left, a write of 8 stores 5, leaves 0 and returns false; an empty write still
        // succeeds.
        if (files_.space_left_) {
            fits = static_cast<std::size_t>(std::min<std::uint64_t>(fits, *files_.space_left_));
            *files_.space_left_ -= fits;
        }
        inode_->bytes.append(bytes.substr(0, fits));
        inode_->modified = files_.now_;
        return fits == bytes.size();
    }

    bool close() override {
        if (closed_) {
            return false;
        }
        // Set even when the close is made to fail, so a second close or a later write is refused.
        // The bytes written before are in the inode either way.
        closed_ = true;
        return !close_fails_;
    }

    bool is_terminal() const override { return terminal_; }
    bool is_standard_output_file() const override { return console_file_; }

private:
    FakeFileSystem& files_;
    std::shared_ptr<FakeFileSystem::Inode> inode_;
    bool close_fails_;
    bool terminal_;
    bool console_file_;
    bool closed_ = false;
};

// Both starting points are entered directly, because add() refuses them. They are also where its
// recursion through the parents ends.
FakeFileSystem::FakeFileSystem() {
    for (const char* root : {"", "/"}) {
        auto inode = std::make_shared<Inode>();
        inode->kind = FileKind::directory;
        nodes_[root] = inode;
    }
}

std::shared_ptr<FakeFileSystem::Inode> FakeFileSystem::add(const std::string& path, FileKind kind,
                                                           std::int64_t modified) {
    const std::string key = normalised(path);
    if (is_root(key)) {
        throw std::logic_error("the current directory and the root are always there");
    }
    const std::string parent = parent_of(key);
    // Missing parents are made from the top down with the same time; those already there keep
    // theirs.
    if (nodes_.find(parent) == nodes_.end()) {
        add(parent, FileKind::directory, modified);
    }
    if (nodes_.at(parent)->kind != FileKind::directory) {
        throw std::logic_error(path + " is below a file");
    }
    // A path already there with the same kind keeps its inode, so files open on it see the new
    // bytes, and an unreadable mark stays.
    auto [place, added] = nodes_.try_emplace(key, std::make_shared<Inode>());
    if (!added && place->second->kind != kind) {
        throw std::logic_error(path + " is there already as another kind");
    }
    place->second->kind = kind;
    place->second->modified = modified;
    return place->second;
}

void FakeFileSystem::add_file(const std::string& path, std::string bytes, std::int64_t modified) {
    add(path, FileKind::regular, modified)->bytes = std::move(bytes);
}

void FakeFileSystem::add_directory(const std::string& path, std::int64_t modified) {
    add(path, FileKind::directory, modified);
}

void FakeFileSystem::add_other(const std::string& path) { add(path, FileKind::other, 0); }

void FakeFileSystem::add_unknown(const std::string& path) { add(path, FileKind::unknown, 0)->unreadable = true; }

// The mark belongs to the inode: it moves along with a rename, and readers already open go on
// reading.
void FakeFileSystem::make_unreadable(const std::string& path) {
    auto inode = find(path);
    if (inode == nullptr) {
        throw std::logic_error(path + " is not there");
    }
    inode->unreadable = true;
}

// Kept by name, so the path need not exist yet and a rename does not carry the setting along. The
// same holds for the faults below.
void FakeFileSystem::make_terminal(const std::string& path) { terminals_.insert(normalised(path)); }

void FakeFileSystem::make_console_file(const std::string& path) { console_files_.insert(normalised(path)); }

// Looked up by the exact path at opening, so unlike the other faults this one does not spread from
// a directory to its files. A second call replaces the first.
void FakeFileSystem::set_reads(const std::string& path, Reads reads) { reads_[normalised(path)] = reads; }
void FakeFileSystem::fail_create(const std::string& path) { failing_creates_.insert(normalised(path)); }
void FakeFileSystem::fail_close(const std::string& path) { failing_closes_.insert(normalised(path)); }
void FakeFileSystem::fail_rename_to(const std::string& path) { failing_renames_.insert(normalised(path)); }
void FakeFileSystem::fail_sync(const std::string& directory) { failing_syncs_.insert(normalised(directory)); }

// Reaches one level down: a fault for "a" covers "a" and "a/b" but not "a/b/c", and one for ""
// covers "b" but not "/b".
bool FakeFileSystem::faulted(const std::set<std::string>& faults, const std::string& key) const {
    return faults.count(key) > 0 || (!is_root(key) && faults.count(parent_of(key)) > 0);
}

// A null result means either that nothing is there or that a trailing '/' was put after something
// that is no directory.
std::shared_ptr<FakeFileSystem::Inode> FakeFileSystem::find(const std::string& path) const {
    auto found = nodes_.find(normalised(path));
    if (found == nodes_.end() || (asks_for_directory(path) && found->second->kind != FileKind::directory)) {
        return nullptr;
    }
    return found->second;
}

// Answers nullptr for the roots as well, which keeps them from being the target of a creation or a
// rename.
std::shared_ptr<FakeFileSystem::Inode> FakeFileSystem::parent_directory(const std::string& key) const {
    if (is_root(key)) {
        return nullptr;
    }
    auto found = nodes_.find(parent_of(key));
    return found != nodes_.end() && found->second->kind == FileKind::directory ? found->second : nullptr;
}

DirectoryEntry FakeFileSystem::entry_of(const std::string& key, const Inode& inode) const {
    DirectoryEntry entry;
    entry.name = name_of(key);
    entry.kind = inode.kind;
    entry.size = inode.kind == FileKind::regular ? inode.bytes.size() : 0;
    entry.modified = inode.modified;
    return entry;
}

bool FakeFileSystem::exists(const std::string& path) const { return find(path) != nullptr; }

std::optional<std::string> FakeFileSystem::contents(const std::string& path) const {
    auto inode = find(path);
    if (inode == nullptr || inode->kind != FileKind::regular) {
        return std::nullopt;
    }
    return inode->bytes;
}

DirectoryListing FakeFileSystem::list_directory(const std::string& directory) {
    DirectoryListing listing;
    auto inode = find(directory);
    if (inode == nullptr || inode->kind != FileKind::directory) {
        listing.status = FileStatus::missing;
        return listing;
    }
    if (inode->unreadable) {
        listing.status = FileStatus::unreadable;
        return listing;
    }
    const std::string key = normalised(directory);
    // Goes through the whole map and picks the direct children; is_root() keeps a root from being
    // listed in itself, as it is its own parent.
    for (const auto& [path, node] : nodes_) {
        if (!is_root(path) && parent_of(path) == key) {
            listing.entries.push_back(entry_of(path, *node));
        }
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    listing.status = FileStatus::ok;
    listed_.push_back(key);
    return listing;
}

PathInfo FakeFileSystem::stat(const std::string& path) {
    PathInfo info;
    auto inode = find(path);
    if (inode == nullptr) {
        return info;
    }
    // Decided by the kind and not by the unreadable mark, so a file made unreadable is still found
    // with its size and time.
    if (inode->kind == FileKind::unknown) {
        info.status = FileStatus::unreadable;
        return info;
    }
    info.status = FileStatus::ok;
    info.entry = entry_of(normalised(path), *inode);
    return info;
}

OpenedInput FakeFileSystem::open_for_reading(const std::string& path) {
    OpenedInput opened;
    auto inode = find(path);
    if (inode == nullptr) {
        return opened;
    }
    // A directory or device answers unreadable and not missing, since its name is there.
    if (inode->unreadable || inode->kind != FileKind::regular) {
        opened.status = FileStatus::unreadable;
        return opened;
    }
    const std::string key = normalised(path);
    auto reads = reads_.find(key);
    opened.status = FileStatus::ok;
    opened.file =
        std::make_unique<FakeInputFile>(inode, entry_of(key, *inode), reads == reads_.end() ? Reads{} : reads->second);
    opened_.push_back(key);
    return opened;
}

// Logs the opening as a creation even when the file was there before. The faults are looked up
// here, so fail_close() called later leaves this writer alone.
std::unique_ptr<OutputFile> FakeFileSystem::writer_for(const std::string& key, std::shared_ptr<Inode> inode) {
    created_.push_back(key);
    return std::make_unique<FakeOutputFile>(*this, std::move(inode), faulted(failing_closes_, key),
                                            faulted(terminals_, key), faulted(console_files_, key));
}

std::unique_ptr<OutputFile> FakeFileSystem::open_log(const std::string& path, LogOpenMode mode) {
    const std::string key = normalised(path);
    // Checked before a node is made, so a refused opening leaves no empty file behind.
    if (parent_directory(key) == nullptr || faulted(failing_creates_, key)) {
        return nullptr;
    }
    auto inode = find(path);
    if (inode == nullptr && !asks_for_directory(path) && nodes_.find(key) == nodes_.end()) {
        inode = std::make_shared<Inode>();
        inode->modified = now_;
        nodes_[key] = inode;
    }
    if (inode == nullptr || inode->kind != FileKind::regular) {
        return nullptr;
    }
    // The inode is kept and emptied, so readers open on it see the file shrink. Appending leaves
    // the time alone until something is written.
    if (mode == LogOpenMode::truncate) {
        inode->bytes.clear();
        inode->modified = now_;
    }
    return writer_for(key, inode);
}

std::unique_ptr<OutputFile> FakeFileSystem::open_for_appending(const std::string& path) {
    return open_log(path, LogOpenMode::append);
}

CreateResult FakeFileSystem::create_new(const std::string& path) {
    CreateResult result;
    const std::string key = normalised(path);
    // Comes before the faults: a name that is taken answers exists even where creating is set to
    // fail.
    if (nodes_.find(key) != nodes_.end()) {
        result.status = CreateResult::Status::exists;
        return result;
    }
    if (parent_directory(key) == nullptr || asks_for_directory(path) || faulted(failing_creates_, key)) {
        return result;
    }
    auto inode = std::make_shared<Inode>();
    inode->modified = now_;
    nodes_[key] = inode;
    result.status = CreateResult::Status::created;
    result.file = writer_for(key, inode);
    return result;
}

RenameResult FakeFileSystem::rename_without_replacing(const std::string& from, const std::string& to) {
    const std::string source = normalised(from);
    const std::string target = normalised(to);
    if (find(from) == nullptr || is_root(source)) {
        return RenameResult::failed;
    }
    // A target equal to the source is taken too, so renaming something to itself does not succeed.
    if (nodes_.find(target) != nodes_.end()) {
        return RenameResult::taken;
    }
    // The last test refuses to move a directory into itself, as "a" to "a/b". The added '/' keeps
    // "ab" from being mistaken for something inside "a".
    if (parent_directory(target) == nullptr || faulted(failing_renames_, target) || target.starts_with(source + "/")) {
        return RenameResult::failed;
    }
    // A directory takes everything in it along.
    std::vector<std::pair<std::string, std::shared_ptr<Inode>>> moved;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if (it->first == source || it->first.starts_with(source + "/")) {
            // The rest of the key is put behind the target: with "a" renamed to "c", "a/x" leaves
            // "/x" and becomes "c/x", and "a" itself leaves nothing and becomes "c".
            moved.emplace_back(target + it->first.substr(source.size()), it->second);
            it = nodes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, inode] : moved) {
        nodes_[path] = std::move(inode);
    }
    // One entry stands for the whole move, however many names went along.
    renamed_.emplace_back(source, target);
    return RenameResult::renamed;
}

bool FakeFileSystem::remove(const std::string& path) {
    auto inode = find(path);
    // Directories are refused even when empty. For a file just the name goes, and handles still
    // open keep its inode alive.
    if (inode == nullptr || inode->kind == FileKind::directory) {
        return false;
    }
    const std::string key = normalised(path);
    nodes_.erase(key);
    removed_.push_back(key);
    return true;
}

bool FakeFileSystem::rename_replacing(const std::string& from, const std::string& to) {
    const std::string source = normalised(from);
    const std::string target = normalised(to);
    auto moving = find(from);
    if (moving == nullptr || is_root(source) || moving->kind == FileKind::directory) {
        return false;
    }
    // Succeeds without a log entry and before the faults are asked, as nothing moves.
    if (source == target) {
        return true;
    }
    auto replaced = nodes_.find(target);
    if ((replaced != nodes_.end() && replaced->second->kind == FileKind::directory) ||
        parent_directory(target) == nullptr || asks_for_directory(to) || faulted(failing_renames_, target)) {
        return false;
    }
    // The target's name now leads to the moved inode. A replaced inode lives on for the handles
    // that hold it, with its own bytes and lock flag.
    nodes_[target] = moving;
    nodes_.erase(source);
    renamed_.emplace_back(source, target);
    return true;
}

std::unique_ptr<FileLock> FakeFileSystem::lock_exclusive(const std::string& path, std::chrono::milliseconds) {
    const std::string key = normalised(path);
    auto inode = find(path);
    if (inode == nullptr) {
        // A name that is in the map although find() gave nothing is a file asked for with a
        // trailing '/', and must not be replaced by a new inode.
        if (nodes_.find(key) != nodes_.end() || asks_for_directory(path) || parent_directory(key) == nullptr ||
            faulted(failing_creates_, key)) {
            return nullptr;
        }
        inode = std::make_shared<Inode>();
        inode->modified = now_;
        nodes_[key] = inode;
        created_.push_back(key);
    }
    if (inode->kind != FileKind::regular || inode->unreadable || inode->locked) {
        return nullptr;
    }
    return std::make_unique<FakeFileLock>(inode);
}

bool FakeFileSystem::sync_to_disk(const std::string& directory) {
    const std::string key = normalised(directory);
    auto inode = find(directory);
    if (inode == nullptr || inode->kind != FileKind::directory) {
        return false;
    }
    const bool succeeded = !faulted(failing_syncs_, key);
    // The count places the sync among the renames: after_renames = 2 says that two had been done
    // before it, so a test can check that a rename was followed by a sync.
    synced_.push_back(Sync{key, renamed_.size(), succeeded});
    return succeeded;
}

bool FakeFileSystem::sync_file_to_disk(const std::string& path) {
    auto inode = find(path);
    if (inode == nullptr || inode->kind != FileKind::regular) {
        return false;
    }
    // It does not matter whether the directory part ends in '/', since find() and normalised()
    // accept both forms. A fault set for the directory fails the file's sync too.
    return sync_to_disk(split_path(path).directory);
}

// The flag is on the inode, so a file renamed while locked shows as locked under its new name.
bool FakeFileSystem::is_locked(const std::string& path) const {
    auto inode = find(path);
    return inode != nullptr && inode->locked;
}

}  // namespace tallyrun::test
