#include "tests/archivers/cab_hand_made.h"

#include "archivers/common/binary_file.h"
#include "archivers/cab/cab_format.h"

namespace {
void Put16(std::string* out, uint16_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
}  // namespace

std::string HandCabinet(uint16_t compressionType, const std::vector<HandBlock>& blocks,
                        const std::vector<HandFile>& files) {
    std::string records;
    for (const HandFile& file : files) {
        Put32(&records, file.size);
        Put32(&records, file.offset);
        Put16(&records, file.folder);
        Put16(&records, 0x5A21);  // 2025-01-01
        Put16(&records, 0x6000);  // 12:00
        Put16(&records, file.attributes);
        records += file.name;
        records.push_back('\0');
    }
    std::string data;
    for (const HandBlock& block : blocks) {
        uint16_t size = static_cast<uint16_t>(block.data.size());
        uint32_t sum = block.checksum ? CabDataChecksum(size, block.uncompressedSize,
                                                        reinterpret_cast<const uint8_t*>(block.data.data()))
                                      : 0;
        Put32(&data, sum);
        Put16(&data, size);
        Put16(&data, block.uncompressedSize);
        data += block.data;
    }
    uint32_t filesAt = 36 + 8;
    uint32_t dataAt = filesAt + static_cast<uint32_t>(records.size());
    std::string out = "MSCF";
    Put32(&out, 0);
    Put32(&out, dataAt + static_cast<uint32_t>(data.size()));
    Put32(&out, 0);
    Put32(&out, filesAt);
    Put32(&out, 0);
    out.push_back(3);
    out.push_back(1);
    Put16(&out, 1);
    Put16(&out, static_cast<uint16_t>(files.size()));
    Put16(&out, 0);
    Put16(&out, 0x1234);
    Put16(&out, 0);
    Put32(&out, dataAt);
    Put16(&out, static_cast<uint16_t>(blocks.size()));
    Put16(&out, compressionType);
    return out + records + data;
}

std::string StoredCabinet(const std::vector<std::pair<std::string, std::string>>& files, uint16_t attributes) {
    std::string stream;
    std::vector<HandFile> records;
    for (const auto& file : files) {
        HandFile record;
        record.name = file.first;
        record.size = static_cast<uint32_t>(file.second.size());
        record.offset = static_cast<uint32_t>(stream.size());
        record.attributes = attributes;
        records.push_back(record);
        stream += file.second;
    }
    std::vector<HandBlock> blocks;
    for (size_t at = 0; at < stream.size(); at += CabBlockSize) {
        HandBlock block;
        block.data = stream.substr(at, CabBlockSize);
        block.uncompressedSize = static_cast<uint16_t>(block.data.size());
        blocks.push_back(block);
    }
    return HandCabinet(CabCompressionStored, blocks, records);
}

size_t HandFirstBlockAt(const std::string& cabinet) {
    return ArcGet32(reinterpret_cast<const uint8_t*>(cabinet.data()) + HandFolderRecordAt);
}
