#pragma once
// Code lengths and canonical codes for the encoder's static Huffman codes.
#include <cstdint>

const int kLzhMaxCodeLength = 16;

// Sets the length of every symbol from its frequency: a Huffman code, limited
// to 16 bits. Gives the number of symbols used; with fewer than two every
// length is 0 and *onlySymbol is the one used (or 0).
int LzhBuildCodeLengths(const uint32_t* frequencies, int symbolCount, uint8_t* lengths,
                        int* onlySymbol);
// The canonical codes of those lengths: shorter codes first, equal lengths in
// symbol order; the same order the decoder assumes.
void LzhBuildCodes(const uint8_t* lengths, int symbolCount, uint16_t* codes);
