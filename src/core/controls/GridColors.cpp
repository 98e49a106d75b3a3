/*
 * Maps a grid colour scheme number to its three colours, each built from a number whose low byte
 * is red: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
 */
#include "core/controls/GridColors.h"

QColor ColorFromBgr(unsigned int bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

std::optional<GridColors> GridColorsForScheme(int scheme) {
  switch (scheme) {
    case 0: return GridColors{ColorFromBgr(0xDC856B), ColorFromBgr(0xF2DED5), ColorFromBgr(0xF2DED5)};
    case 1: return GridColors{ColorFromBgr(0xFFBB91), ColorFromBgr(0xE8E8E8), ColorFromBgr(0xE8E8E8)};
    default: return std::nullopt;
  }
}
