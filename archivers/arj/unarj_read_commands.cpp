// Reading commands: test, extract, list, and the checks behind CheckArchive
// and OpenArchive.
#include <cstring>

#include "archivers/arj/arj_password_dialog.h"
#include "archivers/arj/unarj_commands.h"
#include "archivers/common/command_result.h"
#include "archivers/common/dos_time.h"
#include "archivers/common/kit_text.h"
#include "archivers/common/member_match.h"
#include "archivers/common/member_name.h"
#include "archivers/common/member_placement.h"
#include "archivers/common/output_file.h"
#include "archivers/common/progress_window.h"
#include "archivers/common/safe_path.h"
#include "archivers/common/wide_path.h"

namespace {

// A wrong password shows only as damaged data or a CRC error; so many tries
// are given per member before it is passed over.
const int kPasswordTries = 3;

bool IsFolder(const ArjMember& member) { return member.header.fileType == ArjTypeFolder; }
bool IsGarbled(const ArjMember& member) { return (member.header.flags & ArjFlagGarbled) != 0; }

void MethodText(const ArjMember& member, char* text, size_t capacity) {
    ArcFormatText(text, capacity, "-arj%u-", static_cast<unsigned>(IsFolder(member) ? 0 : member.header.method));
}

uint32_t AttributesOf(const ArjMember& member) {
    uint32_t attributes = 0;
    const ArjHeader& h = member.header;
    if (h.hostOs == ArjOsUnix) {
        if (!(h.accessMode & 0x80)) attributes |= FILE_ATTRIBUTE_READONLY;
    } else if (h.hostOs == ArjOsMsDos || h.hostOs == ArjOsWin95 || h.hostOs == ArjOsWin32) {
        attributes = h.accessMode & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE);
    }
    if (IsFolder(member)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    return attributes;
}

bool ModifiedTime(const ArjMember& member, FILETIME* modified) {
    if (member.header.hostOs == ArjOsUnix) {
        *modified = ArcUnixTimeToFileTime(static_cast<int64_t>(member.header.timeStamp));
        return true;
    }
    return ArcDosToFileTime(static_cast<uint16_t>(member.header.timeStamp >> 16),
                            static_cast<uint16_t>(member.header.timeStamp & 0xFFFF), modified);
}

// The local MS-DOS date and time that the member record shows.
void DosTimeOf(const ArjMember& member, uint16_t* date, uint16_t* time) {
    if (member.header.hostOs == ArjOsUnix) {
        FILETIME modified;
        ModifiedTime(member, &modified);
        ArcFileTimeToDos(modified, date, time);
        return;
    }
    *date = static_cast<uint16_t>(member.header.timeStamp >> 16);
    *time = static_cast<uint16_t>(member.header.timeStamp & 0xFFFF);
}

uint32_t OsTypeOf(const ArjMember& member) {
    switch (member.header.hostOs) {
        case ArjOsMsDos: return ArcOsMsDos;
        case ArjOsUnix: return ArcOsUnix;
        case ArjOsWin95:
        case ArjOsWin32: return ArcOsWindows;
        default: return ArcOsOther;
    }
}

// Garbled members of archives that use another cipher than plain garbling.
bool UnreadableCipher(const ArjArchive& archive, const ArjMember& member) {
    return IsGarbled(member) && archive.main.encryptionVersion >= 2;
}

int OpenForCommand(const ArcCommand& command, ArjArchive* archive, ArcReport* report) {
    switch (ArjOpenArchiveFile(command.archive.c_str(), archive)) {
        case ArjOpenStatus::Ok: return ArcOk;
        case ArjOpenStatus::Damaged:
            if (!archive->volumes.empty() && archive->main.fileType == ArjTypeMain) return ArcOk;
            ArcReportLine(report, "%s: the archive is damaged: %s.", command.archive.c_str(), archive->damage.c_str());
            ArjCloseArchiveFile(archive);
            return ArcErrorHeaderBroken;
        case ArjOpenStatus::CannotOpen:
            ArcReportLine(report, "%s: the archive cannot be opened.", command.archive.c_str());
            return ArcErrorArchiveOpen;
        case ArjOpenStatus::NotArchive:
            ArcReportLine(report, "%s: not an ARJ archive.", command.archive.c_str());
            ArjCloseArchiveFile(archive);
            return ArcErrorNotArchive;
    }
    return ArcErrorArchiveOpen;
}

// The password of one command: asked when the first garbled member needs it,
// asked again when it fails a member, never asked again once cancelled.
struct PasswordState {
    HWND owner = nullptr;
    char text[ArjPasswordCapacity] = {};
    bool have = false;
    bool cancelled = false;
    ~PasswordState() { ArcWipeSecret(text, sizeof text); }
};

// The garbling for attempt `attempt` (0 first) of a member; false when there
// is no password to try.
bool GarbleFor(PasswordState* password, const ArjMember& member, const std::string& name, int attempt,
               ArjGarble* garble) {
    *garble = ArjGarble();
    if (!IsGarbled(member)) return attempt == 0;
    if (password->cancelled || attempt >= kPasswordTries) return false;
    if (!password->have || attempt > 0) {
        password->have = AskArjPassword(password->owner, name.c_str(), attempt > 0, password->text,
                                        sizeof password->text);
        if (!password->have) {
            password->cancelled = true;
            return false;
        }
    }
    garble->password = reinterpret_cast<const uint8_t*>(password->text);
    garble->length = strlen(password->text);
    garble->modifier = member.header.garbleModifier;
    return true;
}

// A failure that a wrong password would cause.
bool MayBeWrongPassword(ArjDecodeResult result) {
    return result == ArjDecodeResult::CrcMismatch || result == ArjDecodeResult::CorruptData;
}

ArjDecodeResult DecodeAllParts(const ArjArchive& archive, const ArjMember& member, LzhWriter output,
                               const ArjGarble& garble) {
    for (const ArjPart& part : member.parts) {
        ArjDecodeResult result = ArjDecodePart(archive, part, output, garble);
        if (result != ArjDecodeResult::Ok) return result;
    }
    return ArjDecodeResult::Ok;
}

// Why a member cannot be decoded at all, or null.
const char* Undecodable(const ArjArchive& archive, const ArjMember& member) {
    if (!member.missingPart.empty()) return member.missingPart.c_str();
    if (UnreadableCipher(archive, member)) return "it is encrypted with a cipher this library does not read";
    for (const ArjPart& part : member.parts) {
        if (part.header.method > 4) return "its compression method is not supported";
    }
    return nullptr;
}

int UndecodableError(const ArjArchive& archive, const ArjMember& member) {
    if (!member.missingPart.empty()) return ArcErrorArchiveOpen;
    return ArcErrorMethod;
}

}  // namespace

std::string UnarjDisplayName(const ArjMember& member) {
    std::wstring wide;
    return UnarjMemberName(member, &wide);
}

std::string UnarjMemberName(const ArjMember& member, std::wstring* wide) {
    // Names are the code page's bytes (ARJ of DOS and Windows), or UTF-8 from
    // ARJ on Linux; the kit decides which.
    return ArcReportedMemberName(member.header.name, IsFolder(member), wide);
}

int UnarjTest(HWND owner, const ArcCommand& command, ArcReport* report) {
    ArjArchive archive;
    int result = OpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    PasswordState password;
    password.owner = owner;
    size_t tested = 0, failed = 0;
    for (const ArjMember& member : archive.members) {
        std::string name = UnarjDisplayName(member);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        if (IsFolder(member) || member.header.fileType == ArjTypeUnixSpecial) continue;
        ++tested;
        char method[8];
        MethodText(member, method, sizeof method);
        if (const char* why = Undecodable(archive, member)) {
            ArcReportLine(report, "%s  %s: %s", method, name.c_str(), why);
            ++failed;
            ArcNoteError(&result, UndecodableError(archive, member));
            continue;
        }
        ArjDecodeResult status = ArjDecodeResult::Ok;
        ArjGarble garble;
        bool decoded = false;
        for (int attempt = 0; GarbleFor(&password, member, name, attempt, &garble); ++attempt) {
            status = DecodeAllParts(archive, member, LzhWriter{ArcDiscardBytes, nullptr}, garble);
            decoded = true;
            if (!IsGarbled(member) || !MayBeWrongPassword(status)) break;
        }
        if (!decoded) {
            ArcReportLine(report, "%s  %s: no password given, not tested", method, name.c_str());
            ++failed;
            ArcNoteError(&result, ArcErrorPassword);
            continue;
        }
        bool wrongPassword = IsGarbled(member) && MayBeWrongPassword(status);
        ArcReportLine(report, "%s  %s: %s", method, name.c_str(),
                      wrongPassword ? "wrong password or damaged data" : ArcDecodeStatusText(status));
        if (status != ArjDecodeResult::Ok) {
            ++failed;
            ArcNoteError(&result, wrongPassword ? ArcErrorPassword : ArcDecodeError(status));
        }
    }
    ArcEndTest(&selection, archive.damage, tested, failed, report, &result);
    ArjCloseArchiveFile(&archive);
    return result;
}

int UnarjExtract(HWND owner, const ArcCommand& given, ArcReport* report) {
    // A destination written without its trailing backslash is recognised as an
    // existing folder.
    ArcCommand command = given;
    ArcTakeDestinationFolder(&command);
    ArjArchive archive;
    int result = OpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    bool keepFolders = command.command == 'x';
    bool restoreAttributes = ArcHasSwitch(command, "-a1") || ArcHasSwitch(command, "-a");

    std::wstring destinationFolder;
    if (!ArcFullFolderPathW(command.destination.c_str(), &destinationFolder) ||
        !ArcCreateFoldersForW(destinationFolder)) {
        ArcReportLine(report, "%s: the destination folder cannot be created.", command.destination.c_str());
        ArjCloseArchiveFile(&archive);
        return ArcErrorFileCreate;
    }

    ArcMemberSelection selection;
    ArcBeginSelection(&selection, command);
    PasswordState password;
    password.owner = owner;
    size_t extracted = 0;
    ArcFolderTimes folderTimes;  // Set once every member is written.
    ArcPlacement placement;
    placement.destination = command.destination.c_str();
    placement.keepFolders = keepFolders;
    placement.substituteIsUnsafe = true;
    for (const ArjMember& member : archive.members) {
        std::wstring wideName;
        std::string name = UnarjMemberName(member, &wideName);
        if (!ArcSelectMember(&selection, name.c_str())) continue;
        if (member.header.fileType == ArjTypeUnixSpecial) {
            ArcReportLine(report, "%s: a link or device entry, skipped.", name.c_str());
            ArcNoteError(&result, ArcErrorSkippedMember);
            continue;
        }
        if (IsFolder(member) && !keepFolders) continue;
        if (!ArcProgressStep(name.c_str())) break;  // Stopped: the rest is passed over.

        FILETIME modified;
        bool hasTime = ModifiedTime(member, &modified);
        // Written under the real name through the wide calls, so that a name the
        // ANSI code page cannot spell is still extracted.
        std::wstring path;
        if (!ArcPlaceMember(&placement, wideName, name, IsFolder(member), &path, report, &result)) continue;

        if (IsFolder(member)) {
            ArcMakeMemberFolder(path, name, hasTime ? &modified : nullptr, &folderTimes, report, &result);
            continue;
        }
        if (const char* why = Undecodable(archive, member)) {
            ArcReportLine(report, "%s: %s, not extracted.", name.c_str(), why);
            ArcNoteError(&result, UndecodableError(archive, member));
            continue;
        }
        if (!ArcCreateFoldersForW(path)) {
            ArcReportLine(report, "%s: the file cannot be created.", name.c_str());
            ArcNoteError(&result, ArcErrorFileCreate);
            continue;
        }
        // Each attempt writes a temporary file of its own; only a member that
        // decoded completely with the right CRC takes the member's name.
        ArjDecodeResult status = ArjDecodeResult::Ok;
        ArjGarble garble;
        bool decoded = false, created = true;
        ArcOutputFile output;
        for (int attempt = 0; GarbleFor(&password, member, name, attempt, &garble); ++attempt) {
            output = ArcOutputFile();
            if (!ArcCreateOutputFileW(path, &output)) {
                created = false;
                break;
            }
            decoded = true;
            status = DecodeAllParts(archive, member, LzhWriter{ArcWriteToOutput, &output}, garble);
            if (status == ArjDecodeResult::Ok) break;
            ArcDiscardOutputFile(&output);
            if (!IsGarbled(member) || !MayBeWrongPassword(status)) break;
        }
        if (!created) {
            ArcReportLine(report, "%s: the file cannot be created.", name.c_str());
            ArcNoteError(&result, ArcErrorFileCreate);
            continue;
        }
        if (!decoded) {
            ArcReportLine(report, "%s: no password given, not extracted.", name.c_str());
            ArcNoteError(&result, ArcErrorPassword);
            continue;
        }
        if (status != ArjDecodeResult::Ok) {
            bool wrongPassword = IsGarbled(member) && MayBeWrongPassword(status);
            ArcReportLine(report, "%s: %s, not extracted.", name.c_str(),
                          wrongPassword ? "wrong password or damaged data" : ArcDecodeStatusText(status));
            ArcNoteError(&result, wrongPassword ? ArcErrorPassword : ArcDecodeError(status));
            continue;
        }
        DWORD attributes = restoreAttributes ? AttributesOf(member) : FILE_ATTRIBUTE_ARCHIVE;
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        if (!ArcCommitMemberFile(&output, hasTime ? &modified : nullptr, attributes, name, report, &result)) continue;
        ++extracted;
        char method[8];
        MethodText(member, method, sizeof method);
        ArcReportLine(report, "%s  %s", method, name.c_str());
    }
    ArcEndExtraction(&folderTimes, &selection, archive.damage, extracted, report, &result);
    ArjCloseArchiveFile(&archive);
    return result;
}

int UnarjList(const ArcCommand& command, ArcReport* report) {
    ArjArchive archive;
    int result = OpenForCommand(command, &archive, report);
    if (result != ArcOk) return result;
    auto line = [&](const ArjMember& member, const std::string& name) {
        char method[8];
        MethodText(member, method, sizeof method);
        ArcReportLine(report, "%10llu %10llu %s%s  %s", static_cast<unsigned long long>(member.originalSize),
                      static_cast<unsigned long long>(member.compressedSize), method, IsGarbled(member) ? "+" : " ",
                      name.c_str());
    };
    ArcListSelected(archive.members, command, UnarjDisplayName, line, archive.damage, report, &result);
    ArjCloseArchiveFile(&archive);
    return result;
}

bool UnarjCheck(const char* path, int mode) {
    ArjArchive archive;
    ArjOpenStatus status = ArjOpenArchiveFile(path, &archive);
    bool sound = status == ArjOpenStatus::Ok;
    if (sound && mode == ArcCheckFull) {
        for (const ArjMember& member : archive.members) {
            if (IsFolder(member) || member.header.fileType == ArjTypeUnixSpecial) continue;
            if (IsGarbled(member)) continue;  // Needs a password, which a check never asks.
            if (Undecodable(archive, member) ||
                DecodeAllParts(archive, member, LzhWriter{ArcDiscardBytes, nullptr}, ArjGarble()) != ArjDecodeResult::Ok) {
                sound = false;
                break;
            }
        }
    }
    ArjCloseArchiveFile(&archive);
    return sound;
}

ArcListing* UnarjMakeListing(const char* path) {
    ArjArchive archive;
    ArjOpenStatus status = ArjOpenArchiveFile(path, &archive);
    bool haveMain = !archive.volumes.empty() && archive.main.fileType == ArjTypeMain;
    if (status == ArjOpenStatus::CannotOpen || status == ArjOpenStatus::NotArchive || !haveMain) {
        ArjCloseArchiveFile(&archive);
        return nullptr;
    }
    ArcListing* listing = new ArcListing;
    listing->members.reserve(archive.members.size());
    for (const ArjMember& member : archive.members) {
        ArcListedMember listed;
        listed.name = UnarjDisplayName(member);
        listed.uncompressedSize = member.originalSize;
        listed.compressedSize = member.compressedSize;
        listed.crc = member.header.crc;
        listed.flag = member.header.flags;
        listed.osType = OsTypeOf(member);
        DosTimeOf(member, &listed.date, &listed.time);
        listed.attributes = AttributesOf(member);
        MethodText(member, listed.method, sizeof listed.method);
        listed.dataOffset = member.header.dataOffset;
        listing->members.push_back(listed);
    }
    ArjCloseArchiveFile(&archive);
    return listing;
}
