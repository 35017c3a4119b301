#pragma once
// Helpers of the LZH codec tests and of the codec benchmark: memory readers and
// writers, generated sample data, and just enough of the LZH archive header
// (level 0 written; levels 0, 1 and 2 read) to hand raw streams to reference
// tools and to take theirs apart.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archivers/lzh/lzh_codec.h"

struct LzhTestReader {
    const std::string* data;
    size_t pos;
    size_t chunk;   // largest piece handed out per call, to exercise refills
};

inline long LzhTestRead(void* context, uint8_t* buffer, size_t size) {
    LzhTestReader* r = static_cast<LzhTestReader*>(context);
    size_t n = r->data->size() - r->pos;
    if (n > size) n = size;
    if (n > r->chunk) n = r->chunk;
    memcpy(buffer, r->data->data() + r->pos, n);
    r->pos += n;
    return static_cast<long>(n);
}

struct LzhTestWriter {
    std::string data;
};

inline bool LzhTestWrite(void* context, const uint8_t* buffer, size_t size) {
    static_cast<LzhTestWriter*>(context)->data.append(reinterpret_cast<const char*>(buffer), size);
    return true;
}

inline LzhResult LzhTestEncode(LzhMethod method, const std::string& input, std::string* output,
                               uint16_t* crc, size_t chunk = 1 << 20) {
    LzhTestReader reader = {&input, 0, chunk};
    LzhTestWriter writer;
    uint64_t compressed = 0;
    *crc = 0;
    LzhResult result = LzhEncode(method, {LzhTestRead, &reader}, input.size(),
                                 {LzhTestWrite, &writer}, &compressed, crc);
    *output = writer.data;
    if (result == LzhResult::Ok && compressed != writer.data.size()) return LzhResult::WriteError;
    return result;
}

inline LzhResult LzhTestDecode(LzhMethod method, const std::string& input, uint64_t originalSize,
                               std::string* output, uint16_t* crc, size_t chunk = 1 << 20) {
    LzhTestReader reader = {&input, 0, chunk};
    LzhTestWriter writer;
    *crc = 0;
    LzhResult result = LzhDecode(method, {LzhTestRead, &reader}, input.size(),
                                 {LzhTestWrite, &writer}, originalSize, crc);
    *output = writer.data;
    return result;
}

inline const char* LzhMethodName(LzhMethod method) {
    switch (method) {
    case LzhMethod::Lh0: return "-lh0-";
    case LzhMethod::Lh1: return "-lh1-";
    case LzhMethod::Lh4: return "-lh4-";
    case LzhMethod::Lh5: return "-lh5-";
    case LzhMethod::Lh6: return "-lh6-";
    case LzhMethod::Lh7: return "-lh7-";
    }
    return "?";
}

inline bool LzhMethodFromName(const std::string& name, LzhMethod* method) {
    const LzhMethod all[] = {LzhMethod::Lh0, LzhMethod::Lh1, LzhMethod::Lh4,
                             LzhMethod::Lh5, LzhMethod::Lh6, LzhMethod::Lh7};
    for (LzhMethod m : all) {
        if (name == LzhMethodName(m)) {
            *method = m;
            return true;
        }
    }
    return false;
}

// A small deterministic generator, so that every run sees the same data.
struct LzhTestRandom {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

inline std::string LzhRandomBytes(size_t size, uint64_t seed) {
    LzhTestRandom r = {seed};
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i++) s[i] = static_cast<char>(r.Next() >> 7);
    return s;
}

// Text of words from a small vocabulary, with line breaks: compresses the way
// prose and source code do.
inline std::string LzhSampleText(size_t size, uint64_t seed) {
    static const char* const kWords[] = {
        "the",     "archive", "member",  "folder", "of",      "and",      "to",     "a",
        "window",  "data",    "is",      "compression", "header", "file", "with", "for",
        "圧縮",    "解凍",    "書庫",    "ファイル", "int",   "return",   "while",  "{",
        "}",       "if",      "else",    "static", "const",   "uint8_t",  "size",   "0x20"};
    const size_t kCount = sizeof kWords / sizeof kWords[0];
    LzhTestRandom r = {seed};
    std::string s;
    s.reserve(size + 32);
    while (s.size() < size) {
        uint32_t v = r.Next();
        // Skewed choice: frequent words are frequent.
        size_t index = (v % kCount) * ((v >> 8) % kCount) / kCount;
        s += kWords[index];
        uint32_t gap = (v >> 16) % 16;
        s += gap == 0 ? "\r\n" : gap == 1 ? ", " : " ";
        if (gap == 2) s += std::to_string(v % 1000);
    }
    s.resize(size);
    return s;
}

// Text, binary-looking records, runs and random stretches in turn: the mixed
// corpus of the benchmark.
inline std::string LzhMixedCorpus(size_t size, uint64_t seed) {
    LzhTestRandom r = {seed};
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        uint32_t kind = r.Next() % 8;
        size_t piece = 4096 + r.Next() % 65536;
        if (kind < 4) {
            s += LzhSampleText(piece, r.Next());
        } else if (kind < 6) {
            // Records of little-endian numbers that change slowly.
            uint32_t value = r.Next();
            for (size_t i = 0; i < piece / 8; i++) {
                value += r.Next() % 64;
                char record[8] = {static_cast<char>(value), static_cast<char>(value >> 8),
                                  static_cast<char>(value >> 16), 0, 1, 0,
                                  static_cast<char>(i), 0};
                s.append(record, 8);
            }
        } else if (kind == 6) {
            s.append(piece, static_cast<char>(r.Next()));
        } else {
            s += LzhRandomBytes(piece / 4, r.Next());
        }
    }
    s.resize(size);
    return s;
}

inline void LzhPut16(std::string* s, unsigned v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void LzhPut32(std::string* s, uint32_t v) {
    LzhPut16(s, v & 0xFFFF);
    LzhPut16(s, v >> 16);
}

// One level-0 member: the header with `name`, then the stream.
inline std::string LzhLevel0Member(LzhMethod method, const std::string& name,
                                   const std::string& stream, uint32_t originalSize,
                                   uint16_t crc) {
    std::string h;
    h += LzhMethodName(method);
    LzhPut32(&h, static_cast<uint32_t>(stream.size()));
    LzhPut32(&h, originalSize);
    LzhPut16(&h, 0);                               // time 00:00:00
    LzhPut16(&h, (40u << 9) | (1u << 5) | 1u);     // date 2020-01-01
    h.push_back(0x20);                             // archive attribute
    h.push_back(0);                                // level 0
    h.push_back(static_cast<char>(name.size()));
    h += name;
    LzhPut16(&h, crc);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::string member;
    member.push_back(static_cast<char>(h.size()));
    member.push_back(static_cast<char>(sum & 0xFF));
    member += h;
    member += stream;
    return member;
}

struct LzhTestMember {
    std::string method;
    std::string name;
    uint64_t compressedSize;
    uint64_t originalSize;
    uint16_t crc;
    size_t dataOffset;
};

inline unsigned LzhGet16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
inline uint32_t LzhGet32(const std::string& s, size_t at) {
    return LzhGet16(s, at) | static_cast<uint32_t>(LzhGet16(s, at + 2)) << 16;
}

// Reads the member headers of levels 0, 1 and 2; false when one is malformed.
inline bool LzhParseArchive(const std::string& a, std::vector<LzhTestMember>* members) {
    size_t pos = 0;
    while (pos < a.size() && a[pos] != 0) {
        if (a.size() - pos < 26) return false;
        LzhTestMember m;
        m.method = a.substr(pos + 2, 5);
        m.compressedSize = LzhGet32(a, pos + 7);
        m.originalSize = LzhGet32(a, pos + 11);
        int level = static_cast<unsigned char>(a[pos + 20]);
        size_t dataStart;
        if (level == 0 || level == 1) {
            size_t size = static_cast<unsigned char>(a[pos]) + 2u;
            size_t nameLength = static_cast<unsigned char>(a[pos + 21]);
            if (22 + nameLength + 2 > size || pos + size > a.size()) return false;
            m.name = a.substr(pos + 22, nameLength);
            m.crc = static_cast<uint16_t>(LzhGet16(a, pos + 22 + nameLength));
            dataStart = pos + size;
            if (level == 1) {
                // Extension headers follow; the stored size counts them too.
                size_t next = LzhGet16(a, pos + size - 2);
                while (next != 0) {
                    if (next < 3 || dataStart + next > a.size() || next > m.compressedSize)
                        return false;
                    m.compressedSize -= next;
                    dataStart += next;
                    next = LzhGet16(a, dataStart - 2);
                }
            }
        } else if (level == 2) {
            size_t size = LzhGet16(a, pos);
            if (size < 26 || pos + size > a.size()) return false;
            m.crc = static_cast<uint16_t>(LzhGet16(a, pos + 21));
            size_t ext = pos + 24;
            size_t next = LzhGet16(a, ext);
            ext += 2;
            while (next != 0) {
                if (next < 3 || ext + next > pos + size) return false;
                if (a[ext] == 1) m.name = a.substr(ext + 1, next - 3);
                ext += next;
                next = LzhGet16(a, ext - 2);
            }
            dataStart = pos + size;
        } else {
            return false;
        }
        if (dataStart + m.compressedSize > a.size()) return false;
        m.dataOffset = dataStart;
        members->push_back(m);
        pos = dataStart + m.compressedSize;
    }
    return true;
}
