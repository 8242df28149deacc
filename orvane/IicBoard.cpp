/*
 * Turns a board's ident reply or ID block into a BoardEntry and writes its identity text and list
 * line.
 */
#include "orvane/IicBoard.h"

#include "orvane/FlowHelpers.h"
#include "orvane/PcbTypes.h"

BoardEntry BoardFromIdent(std::span<const uint8_t, kIdentSize> b) {
  // High byte first: F0 80 30 05 01 02 gives id F080h, code 30h, extra 05h, version 0102h.
  return {static_cast<uint16_t>((b[0] << 8) | b[1]), b[2], b[3], static_cast<uint16_t>((b[4] << 8) | b[5])};
}

BoardEntry BoardFromIdBlock(std::span<const uint8_t, kIdBlockSize> b) {
  // The odd bytes are skipped: bytes 0 and 2 make the id, 4 the code, 6 the extra, 8 and 10 the
  // version.
  return {static_cast<uint16_t>((b[0] << 8) | b[2]), b[4], b[6], static_cast<uint16_t>((b[8] << 8) | b[10])};
}

std::string BoardIdentityText(const BoardEntry& board) {
  return orvane::Format("id %04Xh, code %02Xh, extra %02Xh", board.id, board.code, board.extra);
}

std::string IicListLine(uint8_t address, const BoardEntry& board, bool bootState) {
  std::string line =
      orvane::Format(" %02Xh  %04Xh  %s %02Xh  %04Xh", address, board.id,
                     std::string(PcbTypeName(board.id, board.code)).c_str(), board.extra, board.version);
  if (bootState) line += "   *";
  return line;
}
