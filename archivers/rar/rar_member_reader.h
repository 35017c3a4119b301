#pragma once
// Reading one member's data: its packed parts are joined across volumes,
// decrypted, decoded by the decoder of its format version, and checked against
// the stored CRC-32 or BLAKE2sp value. Nothing here decides where the bytes
// go; the caller's sink writes or discards them.
#include <string>
#include <vector>

#include "archivers/rar/rar_archive.h"
#include "archivers/rar/rar_stream.h"

namespace rar {

enum class MemberResult {
    ok,
    bad_checksum,    // Decoded, but the CRC-32 or hash does not match.
    damaged,         // The data does not decode, or is cut short.
    missing_volume,  // Part of the data is in a volume that is not there.
    need_password,
    wrong_password,  // Refused by the password check value.
    unsupported,     // Method, cipher or dictionary this reader does not handle.
    out_of_memory,
    stopped,         // The sink refused the data (a write failed).
    read_failed,
};

// The decoders of one operation. A solid archive's members go through the same
// decoder in order; `solidReady` says whether the last member left it in a
// state the next solid member may continue.
struct RarDecoders;
RarDecoders* RarCreateDecoders();
void RarDestroyDecoders(RarDecoders* decoders);

// Decodes `member` into `sink`. `sources` are the volumes in the order the
// segments count them. When the member continues a solid stream and the
// previous member was not decoded, the result is damaged.
MemberResult RarReadMember(const std::vector<RarSource>& sources, const RarMember& member, bool solidArchive,
                           const RarPassword* password, RarKeyCache* keys, RarDecoders* decoders, ByteSink sink,
                           std::string* detail);

// Marks the solid stream as broken (a member was passed over without decoding).
void RarBreakSolidStream(RarDecoders* decoders);

// Whether the member needs the decoder to run even when its output is not
// wanted, so that the members after it in a solid archive decode.
bool RarMemberFeedsSolidStream(const RarMember& member, bool solidArchive);

}  // namespace rar
