#include "archivers/rar/rar_volume_set.h"

#include "archivers/common/binary_file.h"

namespace {

// Sets of more volumes than this are not followed further.
constexpr size_t MaxVolumes = 10000;

bool ReadFromFile(void* context, uint64_t offset, void* buffer, size_t size) {
    return ArcReadHandleAt(static_cast<RarVolumeFile*>(context)->handle, offset, buffer, size);
}

bool OpenVolumeFile(const std::string& path, RarVolumeFile* file, uint64_t* size) {
    ArcFile opened;
    if (!ArcOpenForReading(&opened, path.c_str(), ArcOpenShareWrite | ArcOpenSequential)) return false;
    file->handle = opened.handle;
    file->path = path;
    *size = opened.size;
    return true;
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void CloseFiles(RarOpenSet* set) {
    for (RarVolumeFile& file : set->files)
        if (file.handle != INVALID_HANDLE_VALUE) CloseHandle(file.handle);
    set->files.clear();
    set->sources.clear();
    set->volumes.clear();
}

// Reads every volume from `first` on. Stops quietly at a missing volume (the
// members that continue into it are marked by the join).
rar::Status ReadVolumes(const std::string& first, rar::RarPassword* password, RarOpenSet* set) {
    std::string path = first;
    for (size_t index = 0; index < MaxVolumes; ++index) {
        if (index > 0 && !FileExists(path)) break;
        RarVolumeFile file;
        uint64_t size = 0;
        if (!OpenVolumeFile(path, &file, &size)) return index == 0 ? rar::Status::read_failed : rar::Status::ok;
        set->files.push_back(file);
        set->volumes.emplace_back();
        // The sources point into `files`, which grows: they are fixed up below.
        rar::RarSource source;
        source.readAt = ReadFromFile;
        source.size = size;
        set->sources.push_back(source);
        rar::RarSource now = source;
        now.context = &set->files.back();
        rar::Status status = rar::RarReadVolume(now, index, password, set->keys, &set->volumes.back());
        if (status != rar::Status::ok) {
            if (index == 0) return status;
            // A later file that is no volume of this set ends the set.
            CloseHandle(set->files.back().handle);
            set->files.pop_back();
            set->volumes.pop_back();
            set->sources.pop_back();
            break;
        }
        const rar::RarVolume& volume = set->volumes.back();
        if (!volume.isVolume || !volume.moreVolumes) break;
        path = rar::RarNextVolumeName(path, volume.newNaming);
        if (path.empty()) break;
    }
    for (size_t i = 0; i < set->files.size(); ++i) set->sources[i].context = &set->files[i];
    return rar::Status::ok;
}

}  // namespace

RarOpenResult OpenRarSet(const char* path, rar::RarPassword* password, RarPasswordPrompt* prompt, RarOpenSet* set,
                         std::string* detail) {
    if (!path || !*path) return RarOpenResult::cannot_open;
    if (!set->keys) set->keys = rar::RarCreateKeyCache();
    std::string start = path;
    bool restarted = false;
    for (;;) {
        CloseFiles(set);
        rar::Status status = ReadVolumes(start, password, set);
        if (status == rar::Status::ok && !restarted && !set->volumes.empty()) {
            // A later volume opened on its own: begin at the set's first volume
            // when it is there, so that every member is whole.
            const rar::RarVolume& volume = set->volumes.front();
            if (volume.isVolume && !volume.firstVolume) {
                std::string first = rar::RarFirstVolumeName(start, volume.newNaming);
                if (first != start && FileExists(first)) {
                    start = first;
                    restarted = true;
                    continue;
                }
            }
        }
        switch (status) {
        case rar::Status::ok: rar::RarJoinVolumes(set->volumes, &set->archive); return RarOpenResult::ok;
        case rar::Status::read_failed: *detail = "the archive cannot be opened"; return RarOpenResult::cannot_open;
        case rar::Status::not_rar: *detail = "not a RAR archive"; return RarOpenResult::not_rar;
        case rar::Status::damaged: *detail = "the archive header is damaged"; return RarOpenResult::damaged;
        case rar::Status::unsupported:
            *detail = "the archive uses a feature this library does not support";
            return RarOpenResult::unsupported;
        case rar::Status::out_of_memory: *detail = "out of memory"; return RarOpenResult::unsupported;
        case rar::Status::wrong_password:
            ++prompt->wrongTries;
            rar::RarWipePassword(password);
            [[fallthrough]];
        case rar::Status::need_password:
            if (!AskRarPassword(prompt, path, password)) {
                CloseFiles(set);
                if (prompt->cancelled) {
                    *detail = "no password given";
                    return RarOpenResult::password_cancelled;
                }
                *detail = "wrong password";
                return RarOpenResult::wrong_password;
            }
            break;
        }
    }
}

void CloseRarSet(RarOpenSet* set) {
    CloseFiles(set);
    rar::RarDestroyKeyCache(set->keys);
    set->keys = nullptr;
}
