// The ZIP reader on any bytes: the directory is read, every member is listed
// into the library's member record, and the members' data (decrypted with a
// fixed password where they are encrypted) is inflated and checked, with at
// most a few megabytes kept per member.
#include <cstdint>
#include <cstring>

#include "archivers/zip/zip_directory.h"
#include "archivers/zip/zip_listing.h"
#include "archivers/zip/zip_member_reader.h"

namespace {

struct Budget {
    size_t left;
};

bool Take(void* context, const uint8_t* data, size_t length) {
    Budget* budget = static_cast<Budget*>(context);
    if (length > budget->left) return false;
    budget->left -= length;
    if (length) {
        volatile uint8_t touch = data[0] ^ data[length - 1];
        (void)touch;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetInput(data, size);
    ArcFile file;
    if (!ArcOpenForReading(&file, "in.zip")) return 0;
    ZipDirectory directory;
    std::string detail;
    if (ReadZipDirectory(&file, &directory, &detail) == ZipStatus::Ok) {
        size_t count = 0;
        for (const ZipMember& member : directory.members) {
            if (++count > 64) break;
            ArcMemberInfo record;
            ArcFillMemberInfo(ListedMember(member), &record);
            uint64_t start = 0;
            if (LocateMemberData(&file, directory, member, &start, &detail) != ZipStatus::Ok) continue;
            const char* password = member.IsEncrypted() ? "password" : nullptr;
            if (password) PasswordMatches(&file, start, member, password);
            Budget budget{4u << 20};
            ReadMemberData(&file, start, member, password, Take, &budget, &detail);
        }
    }
    ArcCloseFile(&file);
    return 0;
}
