#include "archivers/rar/rar_remembered_password.h"

#include <windows.h>

#include "archivers/common/listing_cache.h"

namespace {

struct RememberedPassword {
    bool held = false;
    ArcFileKey key;
    rar::RarPassword password;
    ~RememberedPassword() { rar::RarWipePassword(&password); }
};

SRWLOCK rememberedLock = SRWLOCK_INIT;
RememberedPassword remembered;

bool SameFile(const ArcFileKey& a, const ArcFileKey& b) {
    return a.path == b.path && a.size == b.size && a.writeTime == b.writeTime && a.volume == b.volume &&
           a.fileIndex == b.fileIndex && a.endsDigest == b.endsDigest;
}

void Forget() {
    rar::RarWipePassword(&remembered.password);
    remembered.held = false;
}

}  // namespace

void RarRememberPassword(const char* archivePath, const rar::RarPassword& password) {
    ArcFileKey key;
    bool known = password.given && ArcFileKeyOf(archivePath, &key);
    AcquireSRWLockExclusive(&rememberedLock);
    Forget();
    if (known) {
        remembered.key = key;
        remembered.password = password;
        remembered.held = true;
    }
    ReleaseSRWLockExclusive(&rememberedLock);
}

bool RarTakeRememberedPassword(const char* archivePath, rar::RarPassword* password) {
    AcquireSRWLockExclusive(&rememberedLock);
    bool held = remembered.held;
    ReleaseSRWLockExclusive(&rememberedLock);
    if (!held) return false;
    ArcFileKey key;
    bool known = ArcFileKeyOf(archivePath, &key);
    AcquireSRWLockExclusive(&rememberedLock);
    bool taken = known && remembered.held && SameFile(key, remembered.key);
    if (taken) {
        rar::RarWipePassword(password);
        *password = remembered.password;
    }
    Forget();
    ReleaseSRWLockExclusive(&rememberedLock);
    return taken;
}
