#include "archivers/crypto/crypto_init.h"

#include <gcrypt.h>

bool ArchiverCryptoReady()
{
    // gcry_check_version both checks and initialises; calling it again is cheap
    // and returns the same answer, so no flag of our own is needed.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
        return true;
    if (!gcry_check_version(GCRYPT_VERSION))
        return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
}
