#pragma once
// How decoding one member ended, for the libraries whose decoders pull their
// input and push their output (LZH, ARJ). Plain C++ without system headers, so
// that the decoders using it also build natively for fuzzing.
enum class ArcDecodeStatus {
    Ok,
    UnknownMethod,
    ReadError,     // The input ended early or could not be read.
    CorruptData,   // The compressed stream is not valid for its method.
    CrcMismatch,   // Decoded completely, but the CRC differs (also: a wrong password).
    WriteError,    // The writer refused.
};

// The text a report line gives for the status.
inline const char* ArcDecodeStatusText(ArcDecodeStatus status) {
    switch (status) {
        case ArcDecodeStatus::Ok: return "OK";
        case ArcDecodeStatus::UnknownMethod: return "unsupported compression method";
        case ArcDecodeStatus::ReadError: return "the compressed data is truncated";
        case ArcDecodeStatus::CorruptData: return "the compressed data is damaged";
        case ArcDecodeStatus::CrcMismatch: return "CRC error";
        case ArcDecodeStatus::WriteError: return "the output cannot be written";
    }
    return "error";
}
