#pragma once
// Canonical Huffman codes of the LZX format: code lengths from frequencies
// (limited in length), the codes of given lengths, and decoding tables.
// Codes are assigned shortest first, equal lengths in symbol order.
#include <cstddef>
#include <cstdint>
#include <vector>

// Sets lengths[0 .. count) from the frequencies, none longer than maxLength.
// The code is always complete: when fewer than two symbols occur, one or two
// unused symbols get a length too, so that every decoder can build the table.
void CabBuildCodeLengths(const uint32_t* frequencies, size_t count, int maxLength, uint8_t* lengths);
void CabBuildCodes(const uint8_t* lengths, size_t count, uint16_t* codes);

// A decoding table indexed by the next `bits` bits of input: each entry holds
// the symbol (high bits) and its code length (low 5 bits); 0 marks a code that
// the lengths leave unassigned.
struct CabDecodeTable {
    int bits = 0;
    std::vector<uint32_t> entries;
    bool empty = true;  // No symbol has a code.
};

// False when the lengths over-subscribe the code space (no prefix code has
// them) or one exceeds maxLength. An incomplete code is accepted; its unused
// codes are refused while decoding.
bool CabBuildDecodeTable(const uint8_t* lengths, size_t count, int maxLength, CabDecodeTable* table);
