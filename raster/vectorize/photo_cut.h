#pragma once
// The photo-cut settings kept in the profile ("Preference" section) and the
// arguments of the hatching they give.

namespace photo_cut {

inline constexpr const char* kSection = "Preference";
inline constexpr const char* kLines = "NbLine_PC";     // number of cutting lines
inline constexpr const char* kMinWhite = "MinWhite";   // thousandths of an inch
inline constexpr const char* kMinBlack = "MinBlack";   // thousandths of an inch
inline constexpr const char* kOffSide = "OffSide";     // attachment thickness, thousandths of an inch
inline constexpr const char* kSideCut = "SideCut";     // 1: attachment on the left, 0: on the right

inline constexpr int kDefaultLines = 60;
inline constexpr int kDefaultMinWhite = 10;
inline constexpr int kDefaultMinBlack = 10;
inline constexpr int kDefaultOffSide = 500;
inline constexpr int kDefaultSideCut = 1;

// What EBitmap::BuildPhotoCutPath takes: the band count, the two distances
// in inches and the signed lead length in inches (negative or zero: the line
// starts on the left).
struct Arguments {
    int lines = kDefaultLines;
    double minWhite = kDefaultMinWhite / 1000.0;
    double minBlack = kDefaultMinBlack / 1000.0;
    double offset = -kDefaultOffSide / 1000.0;
};

// The settings as they are in the profile now.
Arguments ReadArguments();

}  // namespace photo_cut
