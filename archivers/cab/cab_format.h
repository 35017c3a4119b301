#pragma once
// The cabinet file format: one cabinet starts with a CFHEADER ("MSCF"),
// followed by its CFFOLDER records, its CFFILE records and the CFDATA blocks of
// each folder. A folder is one compressed stream of 32 KB blocks in which the
// files lie end to end; a folder may continue into the next cabinet of a set,
// and a block may be split between two cabinets.
#include <cstddef>
#include <cstdint>

constexpr uint8_t CabSignature[4] = {'M', 'S', 'C', 'F'};
constexpr size_t CabHeaderSize = 36;
constexpr size_t CabFolderRecordSize = 8;
constexpr size_t CabFileRecordSize = 16;
constexpr size_t CabDataHeaderSize = 8;
constexpr uint8_t CabVersionMajor = 1;
constexpr uint8_t CabVersionMinor = 3;

// CFHEADER flags.
constexpr uint16_t CabFlagPreviousCabinet = 0x0001;
constexpr uint16_t CabFlagNextCabinet = 0x0002;
constexpr uint16_t CabFlagReservePresent = 0x0004;

// CFFILE folder indexes that say the file's data spans cabinets.
constexpr uint16_t CabFolderContinuedFromPrevious = 0xFFFD;
constexpr uint16_t CabFolderContinuedToNext = 0xFFFE;
constexpr uint16_t CabFolderContinuedBoth = 0xFFFF;

// CFFILE attributes.
constexpr uint16_t CabAttributeReadOnly = 0x01;
constexpr uint16_t CabAttributeHidden = 0x02;
constexpr uint16_t CabAttributeSystem = 0x04;
constexpr uint16_t CabAttributeArchive = 0x20;
constexpr uint16_t CabAttributeExecute = 0x40;
constexpr uint16_t CabAttributeNameIsUtf8 = 0x80;

// CFFOLDER compression types: the low four bits name the method, LZX and
// Quantum keep their window size in bits 8 to 12.
constexpr uint16_t CabCompressionMask = 0x000F;
constexpr uint16_t CabCompressionStored = 0;
constexpr uint16_t CabCompressionMszip = 1;
constexpr uint16_t CabCompressionQuantum = 2;
constexpr uint16_t CabCompressionLzx = 3;
inline uint16_t CabLzxCompressionType(int windowBits) {
    return static_cast<uint16_t>(CabCompressionLzx | (windowBits << 8));
}
inline int CabWindowBits(uint16_t compressionType) { return (compressionType >> 8) & 0x1F; }

// A block holds at most 32 KB of uncompressed data; compressed data can be a
// little larger than that when the input does not compress.
constexpr size_t CabBlockSize = 32768;
constexpr size_t CabMaxCompressedBlock = 32768 + 6144;

// Largest reserve areas and names accepted (the format's own limits).
constexpr size_t CabMaxHeaderReserve = 60000;
constexpr size_t CabMaxNameLength = 255;

// The CFDATA checksum: the data's 32-bit little-endian words XORed together,
// the last one to three bytes taken as one word (first byte highest); the sum
// of the data then seeds the sum of the block's two size fields.
uint32_t CabChecksum(const uint8_t* data, size_t size, uint32_t seed);
uint32_t CabDataChecksum(uint16_t compressedSize, uint16_t uncompressedSize, const uint8_t* data);
