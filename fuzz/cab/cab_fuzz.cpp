// The cabinet reader on any bytes: the cabinet (and the set it names, which
// here is the same input again) is opened, every member's folder looked up,
// and every readable member decoded with a bounded output.
#include <cstdint>
#include <vector>

#include "archivers/cab/cab_archive.h"
#include "archivers/cab/cab_member_stream.h"

namespace {

struct Budget {
    size_t left;
};

bool Begin(void*, size_t) { return true; }
void Write(void* context, size_t, const uint8_t* data, size_t size) {
    Budget* budget = static_cast<Budget*>(context);
    if (size) {
        volatile uint8_t touch = data[0] ^ data[size - 1];
        (void)touch;
    }
    budget->left = size > budget->left ? 0 : budget->left - size;
}
void End(void*, size_t, CabDecodeStatus) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetInput(data, size);
    CabArchive archive;
    CabOpenStatus status = CabOpenArchiveFile("C:\\in\\in.cab", &archive);
    if (status == CabOpenStatus::Ok || status == CabOpenStatus::Damaged) {
        std::vector<size_t> wanted;
        for (size_t i = 0; i < archive.members.size(); ++i) {
            const CabFolder* folder = CabFolderOfMember(archive, archive.members[i]);
            if (folder && archive.members[i].unreadable.empty() && wanted.size() < 64) wanted.push_back(i);
        }
        Budget budget{16u << 20};
        CabDeliverMembers(&archive, wanted, CabMemberSink{&budget, Begin, Write, End});
    }
    CabCloseArchiveFile(&archive);
    return 0;
}
