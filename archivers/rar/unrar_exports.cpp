// The exports of unrar32.dll (prefix Unrar), each traced when ARCHIVER_TRACE
// names a file; the kit's export functions do the tracing and stop exceptions.
#include <windows.h>

#include "archivers/common/exports.h"
#include "archivers/rar/unrar_command.h"

namespace {

// Version 1.00 in the Common Archiver API form (shown as "1.00").
constexpr WORD UnrarVersion = 100;

// A password switch never reaches the trace with its value.
const char* const SecretSwitches[] = {"-p", nullptr};

}  // namespace

ARC_COMMAND_EXPORT(Unrar, SecretSwitches, UnrarRunCommand)

ARC_VERSION_EXPORT(Unrar, UnrarVersion)
ARC_ARCHIVE_EXPORTS(Unrar, UnrarCheck, UnrarMakeListing)
