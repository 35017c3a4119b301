#include "archivers/rar/rar_keys.h"

#include <cstring>
#include <vector>

namespace rar {

struct RarKeyCache {
    struct Entry {
        int scheme = 0;
        uint8_t salt[16] = {};
        size_t saltSize = 0;
        unsigned kdfCount = 0;
        std::string passwordUtf8;  // Which password the key came from.
        RarDerivedKey key;
    };
    std::vector<Entry> entries;
};

namespace {

void WipeEntry(RarKeyCache::Entry* entry) {
    RarWipe(&entry->key, sizeof entry->key);
    if (!entry->passwordUtf8.empty()) RarWipe(&entry->passwordUtf8[0], entry->passwordUtf8.size());
}

}  // namespace

void RarWipePassword(RarPassword* password) {
    if (!password->utf8.empty()) RarWipe(&password->utf8[0], password->utf8.size());
    if (!password->utf16.empty()) RarWipe(&password->utf16[0], password->utf16.size() * sizeof(char16_t));
    password->utf8.clear();
    password->utf16.clear();
    password->given = false;
}

RarKeyCache* RarCreateKeyCache() {
    RarKeyCache* cache = new RarKeyCache;
    cache->entries.reserve(8);
    return cache;
}

void RarDestroyKeyCache(RarKeyCache* cache) {
    if (!cache) return;
    for (RarKeyCache::Entry& entry : cache->entries) WipeEntry(&entry);
    delete cache;
}

const RarDerivedKey* RarKeyFor(RarKeyCache* cache, const RarPassword& password, int scheme, const uint8_t* salt,
                               size_t saltSize, unsigned kdfCount) {
    if (!cache || !password.given || saltSize > 16) return nullptr;
    for (RarKeyCache::Entry& entry : cache->entries) {
        if (entry.scheme == scheme && entry.saltSize == saltSize && entry.kdfCount == kdfCount &&
            (saltSize == 0 || memcmp(entry.salt, salt, saltSize) == 0) && entry.passwordUtf8 == password.utf8)
            return &entry.key;
    }
    RarKeyCache::Entry entry;
    entry.scheme = scheme;
    entry.saltSize = saltSize;
    entry.kdfCount = kdfCount;
    if (saltSize) memcpy(entry.salt, salt, saltSize);
    bool ok;
    if (scheme == 3) {
        ok = password.utf16.size() <= MaxRar3PasswordLength &&
             RarDeriveKey3(password.utf16, saltSize ? salt : nullptr, &entry.key);
    } else {
        ok = saltSize == 16 && RarDeriveKey5(password.utf8, salt, kdfCount, &entry.key);
    }
    if (!ok) {
        WipeEntry(&entry);
        return nullptr;
    }
    entry.passwordUtf8 = password.utf8;
    // A handful of salts at most: the oldest goes first.
    if (cache->entries.size() >= 8) {
        WipeEntry(&cache->entries.front());
        cache->entries.erase(cache->entries.begin());
    }
    cache->entries.push_back(entry);
    WipeEntry(&entry);
    return &cache->entries.back().key;
}

}  // namespace rar
