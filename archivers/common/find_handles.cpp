#include "archivers/common/find_handles.h"

#include <algorithm>
#include <cstring>

#include "archivers/common/kit_text.h"
#include "archivers/common/member_match.h"

namespace {

struct HandleSlot {
    ArcListing* listing = nullptr;
    std::string wildcard;
    size_t next = 0;
    bool searching = false;
    bool found = false;  // members[next - 1] is the member reported last.
};

SRWLOCK handleLock = SRWLOCK_INIT;

// Holds the table's lock for a scope; released also when a failed allocation
// (of a pattern being matched) unwinds through it.
class TableLock {
public:
    explicit TableLock(bool exclusive) : exclusive_(exclusive) {
        if (exclusive_) AcquireSRWLockExclusive(&handleLock);
        else AcquireSRWLockShared(&handleLock);
    }
    ~TableLock() {
        if (exclusive_) ReleaseSRWLockExclusive(&handleLock);
        else ReleaseSRWLockShared(&handleLock);
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    bool exclusive_;
};
HandleSlot slots[ArcMaxOpenHandles];

// Handle values are slot index + 1, so that 0 stays "no handle".
HandleSlot* SlotOf(HARC archive) {
    uintptr_t value = reinterpret_cast<uintptr_t>(archive);
    if (value == 0 || value > ArcMaxOpenHandles) return nullptr;
    HandleSlot* slot = &slots[value - 1];
    return slot->listing ? slot : nullptr;
}

void ReleaseListing(ArcListing* listing) {
    if (listing->releaseState) listing->releaseState(listing->libraryState);
    delete listing;
}

int NextMatch(HandleSlot* slot, ArcMemberInfo* member) {
    const std::vector<ArcListedMember>& members = slot->listing->members;
    while (slot->next < members.size()) {
        const ArcListedMember& candidate = members[slot->next++];
        if (slot->wildcard.empty() || ArcPatternMatches(slot->wildcard.c_str(), candidate.name.c_str())) {
            ArcFillMemberInfo(candidate, member);
            slot->found = true;
            return ArcOk;
        }
    }
    slot->found = false;
    return ArcNoMoreMembers;
}

}  // namespace

HARC ArcOpenHandle(ArcListing* listing) {
    AcquireSRWLockExclusive(&handleLock);
    for (int i = 0; i < ArcMaxOpenHandles; ++i) {
        if (!slots[i].listing) {
            slots[i] = HandleSlot();
            slots[i].listing = listing;
            ReleaseSRWLockExclusive(&handleLock);
            return reinterpret_cast<HARC>(static_cast<uintptr_t>(i + 1));
        }
    }
    ReleaseSRWLockExclusive(&handleLock);
    ReleaseListing(listing);
    return nullptr;
}

ArcListing* ArcHandleListing(HARC archive) {
    AcquireSRWLockShared(&handleLock);
    HandleSlot* slot = SlotOf(archive);
    ArcListing* listing = slot ? slot->listing : nullptr;
    ReleaseSRWLockShared(&handleLock);
    return listing;
}

int ArcCloseHandle(HARC archive) {
    AcquireSRWLockExclusive(&handleLock);
    HandleSlot* slot = SlotOf(archive);
    ArcListing* listing = slot ? slot->listing : nullptr;
    if (slot) *slot = HandleSlot();
    ReleaseSRWLockExclusive(&handleLock);
    if (!listing) return ArcErrorHandle;
    ReleaseListing(listing);
    return ArcOk;
}

int ArcFindFirstMember(HARC archive, const char* wildcard, ArcMemberInfo* member) {
    TableLock lock(true);
    HandleSlot* slot = SlotOf(archive);
    if (!slot || !member) return ArcErrorHandle;
    slot->searching = false;
    slot->found = false;
    // "*.*" asks for every member, as an empty wildcard does.
    slot->wildcard = wildcard && strcmp(wildcard, "*.*") != 0 ? wildcard : "";
    slot->next = 0;
    slot->searching = true;
    return NextMatch(slot, member);
}

int ArcFindNextMember(HARC archive, ArcMemberInfo* member) {
    TableLock lock(true);
    HandleSlot* slot = SlotOf(archive);
    if (!slot || !member) return ArcErrorHandle;
    return slot->searching ? NextMatch(slot, member) : ArcNoMoreMembers;
}

bool ArcFoundMemberSize(HARC archive, bool compressed, LONGLONG* size) {
    AcquireSRWLockShared(&handleLock);
    HandleSlot* slot = SlotOf(archive);
    bool answer = slot && size && slot->found;
    if (answer) {
        const ArcListedMember& member = slot->listing->members[slot->next - 1];
        *size = static_cast<LONGLONG>(compressed ? member.compressedSize : member.uncompressedSize);
    }
    ReleaseSRWLockShared(&handleLock);
    return answer;
}

uint16_t ArcRatioPerMille(uint64_t compressedSize, uint64_t uncompressedSize) {
    if (uncompressedSize == 0) return 0;
    // compressedSize * 1000 cannot overflow for sizes below 2^53.
    uint64_t ratio = compressedSize >= (1ull << 53) / 1000
                         ? compressedSize / (uncompressedSize / 1000 + 1)
                         : compressedSize * 1000 / uncompressedSize;
    return ratio > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(ratio);
}

void ArcFormatAttributes(uint32_t attributes, char* text, size_t capacity) {
    char value[6] = "-----";
    if (attributes & FILE_ATTRIBUTE_READONLY) value[0] = 'r';
    if (attributes & FILE_ATTRIBUTE_HIDDEN) value[1] = 'h';
    if (attributes & FILE_ATTRIBUTE_SYSTEM) value[2] = 's';
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) value[3] = 'd';
    if (attributes & FILE_ATTRIBUTE_ARCHIVE) value[4] = 'a';
    ArcCopyText(text, capacity, value);
}

void ArcFillMemberInfo(const ArcListedMember& source, ArcMemberInfo* member) {
    memset(member, 0, sizeof *member);
    // One rule for sizes that do not fit the record: the field holds
    // 0xFFFFFFFF and the flag says so; the size exports give the whole value.
    const uint64_t capped = 0xFFFFFFFFu;
    bool over = source.uncompressedSize >= capped || source.compressedSize >= capped;
    member->uncompressedSize = static_cast<uint32_t>(std::min(source.uncompressedSize, capped));
    member->compressedSize = static_cast<uint32_t>(std::min(source.compressedSize, capped));
    member->crc = source.crc;
    member->flag = source.flag | (over ? ArcFlagSizeOver32 : 0);
    member->osType = source.osType;
    member->ratio = ArcRatioPerMille(source.compressedSize, source.uncompressedSize);
    member->date = source.date;
    member->time = source.time;
    ArcCopyText(member->fileName, sizeof member->fileName, source.name.c_str());
    ArcFormatAttributes(source.attributes, member->attribute, sizeof member->attribute);
    char method[sizeof source.method + 1] = {};
    memcpy(method, source.method, sizeof source.method);
    ArcCopyText(member->method, sizeof member->method, method);
}
