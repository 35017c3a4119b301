#include "archivers/cab/cab_member_stream.h"

#include <algorithm>
#include <map>

namespace {

void DeliverFolder(CabArchive* archive, uint32_t folder, std::vector<size_t> members, const CabMemberSink& sink) {
    // Members that name a folder the cabinet lacks have no data to read.
    if (folder >= archive->folders.size()) {
        for (size_t m : members)
            if (sink.begin(sink.context, m)) sink.end(sink.context, m, CabDecodeStatus::CorruptData);
        return;
    }
    std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) {
        return archive->members[a].folderOffset < archive->members[b].folderOffset;
    });
    uint64_t needed = 0;
    for (size_t m : members) {
        const CabMember& member = archive->members[m];
        needed = std::max<uint64_t>(needed, static_cast<uint64_t>(member.folderOffset) + member.size);
    }
    CabFolderReader reader;
    CabDecodeStatus status = needed > 0 ? CabStartFolder(&reader, archive, folder) : CabDecodeStatus::Ok;
    std::vector<size_t> active;
    size_t next = 0;
    while (status == CabDecodeStatus::Ok) {
        size_t size = 0;
        if (needed > reader.position) {
            status = CabReadFolderBlock(&reader, &size);
            if (status != CabDecodeStatus::Ok) break;
            if (size == 0) {
                status = CabDecodeStatus::CorruptData;  // The folder ends before its members do.
                break;
            }
        }
        const uint8_t* data = reader.output.data();
        uint64_t blockEnd = reader.position;
        uint64_t blockStart = blockEnd - size;
        while (next < members.size()) {
            const CabMember& member = archive->members[members[next]];
            if (member.folderOffset >= blockEnd && !(member.size == 0 && member.folderOffset == blockEnd)) break;
            if (sink.begin(sink.context, members[next])) active.push_back(members[next]);
            ++next;
        }
        for (size_t i = 0; i < active.size();) {
            const CabMember& member = archive->members[active[i]];
            uint64_t memberEnd = static_cast<uint64_t>(member.folderOffset) + member.size;
            uint64_t from = std::max<uint64_t>(member.folderOffset, blockStart);
            uint64_t to = std::min<uint64_t>(memberEnd, blockEnd);
            if (to > from) sink.write(sink.context, active[i], data + (from - blockStart), static_cast<size_t>(to - from));
            if (memberEnd <= blockEnd) {
                sink.end(sink.context, active[i], CabDecodeStatus::Ok);
                active.erase(active.begin() + i);
            } else {
                ++i;
            }
        }
        if (size == 0) break;  // Everything wanted is delivered.
    }
    CabDecodeStatus failure = status == CabDecodeStatus::Ok ? CabDecodeStatus::CorruptData : status;
    for (size_t m : active) sink.end(sink.context, m, failure);
    for (; next < members.size(); ++next)
        if (sink.begin(sink.context, members[next])) sink.end(sink.context, members[next], failure);
    CabEndFolder(&reader);
}

}  // namespace

void CabDeliverMembers(CabArchive* archive, const std::vector<size_t>& wanted, const CabMemberSink& sink) {
    std::map<uint32_t, std::vector<size_t>> byFolder;
    for (size_t m : wanted) byFolder[archive->members[m].folder].push_back(m);
    for (auto& entry : byFolder) DeliverFolder(archive, entry.first, entry.second, sink);
}
