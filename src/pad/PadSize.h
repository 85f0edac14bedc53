#pragma once

// The page picture's size, and the pad's: the pad keeps it whatever its parent asks for.
inline constexpr int kPadWidth = 387;
inline constexpr int kPadHeight = 278;
