#pragma once

#include <QImage>

// The About window's animation frames, drawn by ray casting with 4 x 4 supersampling, in
// 32-bit colour on white; Palette.h reduces them to 8 bits.
QImage floppyFrame(int index, int count); // 50 x 40: a floppy disk turning about its vertical axis
QImage globeFrame(int index, int count); // 39 x 42: a globe turning west to east
