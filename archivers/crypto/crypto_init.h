#pragma once

// Initialises libgcrypt once for the process (version check, no secure memory
// pool: the libraries keep keys only on the stack and wipe them after use).
// Returns false when the library cannot be used; the caller then refuses the
// encrypted member with its ordinary error code.
bool ArchiverCryptoReady();
