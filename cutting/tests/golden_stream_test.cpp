// Golden byte streams of each cutter family, written to a cut file from
// small drawings. Expected bytes are derived by hand from the family
// templates: resolution 40 steps/mm gives 0.1016 steps per document unit, so
// 5000 units are 508 steps and 10000 units 1016 steps.
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::golden_stream_test {
namespace {

Record HpglAbsolute() {
  return {{0, "MILLIM\xC3\x88TRE"}, {1, "HP-GL Plotter"}, {5, "YES"},      {10, "40"},
          {11, "40"},              {16, "HPGL"},          {24, "10"},        {40, "PU%x,%y;"},
          {41, "PD%x,%y;"},        {42, "PU;"},           {43, "IN;PA;\\r\\n"}};
}

Record HpglRelative() {
  return {{1, "HP-GL Relative"}, {10, "40"},          {11, "40"},  {16, "HPGL"},
          {24, "10"},            {40, "PU;PR%x,%y;"}, {41, "PD;PR%x,%y;"},
          {42, "PU;"},           {43, "IN;"}};
}

Record Family(const std::string& family, const std::string& model = "Cutter") {
  return {{1, model}, {10, "40"}, {11, "40"}, {16, family}, {24, "10"},
          {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}};
}

using Draw = std::function<void(NDecoupe&)>;

void Square(NDecoupe& j) {
  auto p = Polyline({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}, true);
  j.CutPath(&p);
}
void Hook(NDecoupe& j) {
  auto p = Polyline({{5000, 5000}, {10000, 5000}, {10000, 10000}});
  j.CutPath(&p);
}

// The hook with a last step of 3 units, under one cutter step (0.3 steps).
void HookWithTail(NDecoupe& j) {
  auto p = Polyline({{5000, 5000}, {10000, 5000}, {10000, 10000}, {10003, 10000}});
  j.CutPath(&p);
}

struct GoldenCase {
  const char* name;
  Record model;
  Draw draw;
  std::string expected;
  std::function<void(CCutInfo&)> settings = nullptr;
  std::function<void(NDecoupe&)> prepare = nullptr;
};

class GoldenStream : public CutTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenStream, WritesTheFamilyBytes) {
  const GoldenCase& c = GetParam();
  CCutInfo s = PlainSettings();
  if (c.settings) c.settings(s);
  const std::string got = FileJob(c.model, c.draw, s, c.prepare);
  EXPECT_EQ(Visible(got), Visible(c.expected));
}

const GoldenCase kCases[] = {
    // HP-GL, absolute coordinates; the initialisation string ends with the
    // carriage-return and new-line escapes: CR CR LF.
    {"HpglAbsoluteSquare", HpglAbsolute(), Square,
     "IN;PA;\r\r\nPU0,0;PD1016,0;PD1016,1016;PD0,1016;PD0,0;PU0,0;PU;"},
    // HP-GL, relative coordinates: the return home is the negated position.
    {"HpglRelativeHook", HpglRelative(), Hook,
     "IN;PU;PR508,508;PD;PR508,0;PD;PR0,508;PU;PR-1016,-1016;PU;"},
    // REPEAT chaining: one pen-down command with a coordinate list.
    {"HpglRepeatChain",
     [] {
       Record r = HpglAbsolute();
       r[17] = "REPEAT";
       r[43] = "IN;";
       return r;
     }(),
     Hook, "IN;PU508,508;PD1016,508,1016,1016;PU0,0;PU;"},
    // Overcut with a knife offset of 10 (100 units), chained. The path
    // element's rework for a drag knife, whose blade trails the holder by the
    // offset: the closed square is cut the other way round; the holder runs
    // on 100 units past each corner and swings round it on an arc of 100
    // units about the corner (flattened here), so that the blade pivots on
    // the corner; the cut starts with a lead-in on the first side's line 67
    // units behind the start and ends 100 units past it. The swings reach
    // below zero, so the whole path is first moved by the gap + 2 = 102
    // units both ways (10 steps). (It used to run 10 units past the start
    // along the first side only, and the blade left every corner uncut.)
    {"HpglOvercut",
     [] {
       Record r = HpglAbsolute();
       r[3] = "YES";
       r[43] = "IN;";
       return r;
     }(),
     Square,
     "IN;PU10,3;PD10,10,10,1026,10,1036,"
     "PD11,1036,12,1036,13,1036,13,1035,14,1035,15,1035,15,1034,16,1034,17,1033,18,1032,18,1031,19,1031,19,1030,19,1029,20,1029,20,1028,20,1027,20,1026,1026,1026,1036,1026,"
     "PD1036,1025,1036,1024,1036,1023,1035,1022,1035,1021,1034,1020,1034,1019,1033,1019,1033,1018,1032,1018,1031,1017,1030,1017,1029,1016,1028,1016,1027,1016,1026,1016,1026,10,1026,0,"
     "PD1025,0,1024,0,1023,0,1022,0,1022,1,1021,1,1020,1,1020,2,1019,2,1018,3,1018,4,1017,4,1017,5,1017,6,1016,6,1016,7,1016,8,1016,9,1016,10,10,10,0,10;PU0,0;PU;",
     nullptr, [](NDecoupe& j) { j.m_addSpaceGap = 10; }},
    // Overcut of a path sticking out at the left: moved by (gap + 2) both ways,
    // with the swings and the lead-in and run-on of the square above.
    {"HpglOvercutShifted",
     [] {
       Record r = HpglAbsolute();
       r[3] = "YES";
       r[43] = "IN;";
       return r;
     }(),
     [](NDecoupe& j) {
       auto p = Polyline({{-10, 50}, {9990, 50}, {9990, 10050}, {-10, 10050}, {-10, 50}}, true);
       j.CutPath(&p);
     },
     "IN;PU9,8;PD9,15,9,1031,9,1041,"
     "PD10,1041,11,1041,12,1041,12,1040,13,1040,14,1040,14,1039,15,1039,16,1038,17,1037,18,1036,18,1035,18,1034,19,1034,19,1033,19,1032,19,1031,1025,1031,1035,1031,"
     "PD1035,1030,1035,1029,1035,1028,1034,1027,1034,1026,1033,1025,1033,1024,1032,1024,1031,1023,1030,1022,1029,1022,1028,1021,1027,1021,1026,1021,1025,1021,1025,15,1025,5,"
     "PD1024,5,1023,5,1022,5,1021,5,1021,6,1020,6,1019,6,1019,7,1018,7,1018,8,1017,8,1017,9,1016,9,1016,10,1016,11,1015,11,1015,12,1015,13,1015,14,1015,15,9,15,0,15;PU0,0;PU;",
     nullptr, [](NDecoupe& j) { j.m_addSpaceGap = 10; }},
    // Knife orientation on, as in HpglStartByAngle, with a speck beside the
    // square in the same path: the speck's steps are all under the smallest
    // step (10 units), so nothing of it is cut, and the knife is not lifted
    // over to it either; the square left alone takes its start by direction
    // as in HpglStartByAngle. (The speck used to be left as a lone move, sent
    // as "PU2032,2032;" between the square and the return, and the path of
    // two contours was cut from its drawn start.)
    {"HpglSpeckContourGoes",
     [] {
       Record r = HpglAbsolute();
       r[43] = "IN;";
       return r;
     }(),
     [](NDecoupe& j) {
       using K = cutting::CutPath;
       auto p = K::FromArrays({K::kMove, K::kLine, K::kLine, K::kLine, K::kLine, K::kMove, K::kLine, K::kLine},
                              {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}, {20000, 20000},
                               {20003, 20002}, {20005, 20000}},
                              true);
       j.CutPath(&p);
     },
     "IN;PU0,0;PD101,0;PU0,0;PU995,1016;PD1016,1016;PD1016,0;PD0,0;PD0,1016;PD995,1016;PU0,0;PU;",
     nullptr, [](NDecoupe& j) { j.m_penDownPending = 1; }},
    // Second panel of a row: the drawing is shifted one panel (10160 steps)
    // left and clipped at the panel's left edge.
    {"HpglPanel",
     [] {
       Record r = HpglAbsolute();
       r[43] = "IN;";
       return r;
     }(),
     [](NDecoupe& j) {
       j.MoveTo(0, 1000);
       j.LineTo(150000, 1000);
     },
     "IN;PU0,101;PD5080,101;PU0,0;PU;", [](CCutInfo& s) { s.m_panel = 102; }},
    // ROLAND: relative moves from the origin set after "IN" (which leaves the
    // pen's place undefined), REPEAT chaining, Roland templates.
    {"Roland", Family("ROLAND"), Hook,
     "IN;PU0,0;PU;PR508,508;PD508,0,0,508;PU;PR-1016,-1016;PU;"},
    // DGI: same language as ROLAND, its own page and pressure commands.
    {"Dgi", Family("DGI"), Hook, "IN;PU0,0;PU;PR508,508;PD508,0,0,508;PU;PR-1016,-1016;PU;"},
    // DM/PL style (DIKA): blanks around the merged commands; absolute
    // coordinates, as its start ("A") asks.
    {"Dika", Family("DIKA"), Hook,
     ";:H A L0 EC1 U  U0,0  U508,508  D1016,508,1016,1016  U0,0  U F0 @ "},
    // Knife orientation on: a stroke along +x first, then the square starts
    // 200 units before the end of a side running at 0 degrees (the tie with
    // the opposite side reverses it, so that is the top side), 9800 units
    // being 995 steps.
    {"HpglStartByAngle",
     [] {
       Record r = HpglAbsolute();
       r[43] = "IN;";
       return r;
     }(),
     Square,
     "IN;PU0,0;PD101,0;PU0,0;PU995,1016;PD1016,1016;PD1016,0;PD0,0;PD0,1016;PD995,1016;PU0,0;PU;",
     nullptr, [](NDecoupe& j) { j.m_penDownPending = 1; }},
    // The last point lies 3 units past the one before it, on the same cutter
    // step: a zero-length draw that still closes the chained list ("0,0"
    // relative, the point again absolute). It used to be dropped, leaving
    // the list open: a dangling separator before the pen-up on HP-GL, and on
    // DM/PL the pen-up repeating the last pair, an extra relative stroke.
    {"RolandZeroLengthLastPoint", Family("ROLAND"), HookWithTail,
     "IN;PU0,0;PU;PR508,508;PD508,0,0,508,0,0;PU;PR-1016,-1016;PU;"},
    {"DikaZeroLengthLastPoint", Family("DIKA"), HookWithTail,
     ";:H A L0 EC1 U  U0,0  U508,508  D1016,508,1016,1016,1016,1016  U0,0  U F0 @ "},
    {"HpglRepeatZeroLengthLastPoint",
     [] {
       Record r = HpglAbsolute();
       r[17] = "REPEAT";
       r[43] = "IN;";
       return r;
     }(),
     HookWithTail, "IN;PU508,508;PD1016,508,1016,1016,1016,1016;PU0,0;PU;"},
    // MINICUT: X runs the other way; absolute coordinates, as its start asks.
    {"Minicut", Family("MINICUT"), Hook,
     ";:H A L0 ECN U  U0,0  U-508,508  D-1016,508,-1016,1016  U0,0  U F0 @ "},
    // GP-GL style (Graphtec serial): comma-ended commands, ETX at the end.
    {"GraphtecSerial", Family("GRAPHTEC"), Hook,
     ";O508,508,E508,0,0,508,O-1016,-1016,M0,0,\x03"},
    // SUMMA: absolute DM/PL-style commands.
    {"Summa", Family("SUMMA"), Hook,
     ";:ECN  A U508,508 A D1016,508 A D1016,1016 A U0,0 F0 "},
    // PREART: the pressure goes inside the move template.
    {"Preart", Family("PREART"), Hook,
     "H\nL100\nM508,508\nD1016,508\nD1016,1016\nL100\nM0,0\n"},
    // G-code with an arc sent whole (inches, three decimals, "Y" separator).
    // The stream is absolute (G90), so the arc's end is the point (1, 1) inch
    // itself; it was sent relative to the start as X0.000Y1.000, which an
    // absolute controller reads as an arc ending at (0, 1).
    {"GcodeArc",
     {{1, "GCODE"}, {5, "YES"}, {10, "40"}, {11, "40"}, {14, "TRUE"}, {16, "GCODE"},
      {24, "10"}, {40, "G00X%xY%y\\a"}, {41, "G01X%xY%y\\a"}, {42, "M2\\a"}, {43, "G90\\a"}},
     [](NDecoupe& j) {
       auto p = cutting::CutPath::FromArrays(
           {cutting::CutPath::kMove, cutting::CutPath::kLine, cutting::CutPath::kArc},
           {{0, 0}, {10000, 0}, {10000, 5000}, {1, 0}, {10000, 10000}}, false);
       j.CutPath(&p);
     },
     "G90\nG00X0.000Y0.000\nG01X1.000Y0.000\nG02X1.000Y1.000I0.000J0.500\nG00X0.000Y0.000\nM2\n"},
    // G-code with a shallow cubic: fitted with circular arcs within 12 units
    // on twenty samples of the curve, each arc from one sample through the
    // next to the one after (a longer window strays more than 12 units);
    // centres are rounded, and the last stretch to the end is a line.
    {"GcodeCurveAsArcs",
     {{1, "GCODE"}, {5, "YES"}, {10, "40"}, {11, "40"}, {14, "TRUE"}, {16, "GCODE"},
      {24, "10"}, {40, "G00X%xY%y\\a"}, {41, "G01X%xY%y\\a"}, {42, "M2\\a"}, {43, "G90\\a"}},
     [](NDecoupe& j) {
       auto p = cutting::CutPath::FromArrays(
           {cutting::CutPath::kMove, cutting::CutPath::kCubic},
           {{10000, 10000}, {13333, 11000}, {16667, 11000}, {20000, 10000}}, false);
       j.CutPath(&p);
     },
     "G90\nG00X1.000Y1.000\n"
     "G02X1.104Y1.028I0.549J-1.839\nG02X1.210Y1.049I0.419J-1.771\n"
     "G02X1.315Y1.064I0.304J-1.756\nG02X1.420Y1.073I0.183J-1.643\n"
     "G02X1.526Y1.074I0.080J-1.729\nG02X1.631Y1.069I-0.024J-1.632\n"
     "G02X1.736Y1.058I-0.129J-1.644\nG02X1.842Y1.039I-0.242J-1.706\n"
     "G02X1.947Y1.015I-0.355J-1.729\nG01X2.000Y1.000\n"
     "G00X0.000Y0.000\nM2\n"},
    // Router: lift before each move, plunge before each cut stretch.
    {"RouterZ",
     {{1, "ZROUTER"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "ROUTER"}, {24, "10"},
      {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}, {47, "Z-%z;"},
      {48, "Z%z;"}},
     [](NDecoupe& j) {
       CutEnv().routerDepth = 0.5;
       CutEnv().routerLift = 0.25;
       Hook(j);
     },
     "IN;Z25;PU508,508;Z-50;PD1016,508;PD1016,1016;Z25;PU0,0;PU;"},
    // Router depth commands of the APD router (inch display unit).
    {"ApdRouterDepth",
     {{1, "APD ROUTER"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "ROUTER"}, {24, "10"},
      {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}},
     [](NDecoupe& j) {
       CutEnv().routerLift = 0.25;
       auto p = Polyline({{5000, 5000}, {10000, 5000}, {10000, 10000}});
       p.routerDepth = 0.5;
       j.CutPath(&p);
     },
     "IN;ZU254;ZD-508;PU508,508;PD1016,508;PD1016,1016;PU0,0;PU;"},
    // Tangential knife: each command carries the knife turn in grads.
    {"TangentialKnife",
     {{1, "CADLINK FASTBOARD"}, {5, "YES"}, {10, "19.685"}, {11, "19.685"}, {16, "CADLINK"},
      {24, "10"}, {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}},
     [](NDecoupe& j) {
       j.MoveTo(0, 0);
       j.LineTo(10000, 0);
       j.LineTo(10000, 10000);
       j.LineTo(0, 0);
     },
     "IN;PU-0,0,0;PD0,499,0;PD100,499,499;PD150,0,0;PU150,0,0;PU;"},
    // Tangential knife with a stroke longer than the largest move: split.
    {"TangentialKnifeSplit",
     {{1, "CADLINK FASTBOARD"}, {5, "YES"}, {10, "19.685"}, {11, "19.685"}, {16, "CADLINK"},
      {24, "10"}, {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}},
     [](NDecoupe& j) {
       j.MoveTo(0, 0);
       j.LineTo(600000, 0);
     },
     "IN;PU-0,0,0;PD0,25000,0;PD0,29999,0;PU-0,4999,0;PU0,0,0;PU;"},
};

INSTANTIATE_TEST_SUITE_P(Families, GoldenStream, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutTest, ZephraStreamIsPacketsThroughTheTable) {
  // Table entry i is 255 - i: E(00) = FF, E(FF) = 00, E(01) = table[0x10] = EF,
  // E(FC) = table[0xCF] = 30.
  const std::string got = FileJob(Family("ZEPHRA", "ZEPHRA"), [](NDecoupe& j) {
    j.MoveTo(0, 0);
    j.LineTo(10000, 0);
  });
  const std::string expected(
      "\xFB"
      "\xA0\x0D\xFB" "\xFF\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF\xFF"
      "\xFF\xFF\xFF\xEF\x30"
      "\xA0\x0D\xFB" "\xFF\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF\xFF"
      "\xA0\x0D",
      34);
  EXPECT_EQ(Visible(got), Visible(expected));
}

TEST_F(CutTest, FeedAfterCutReplacesTheEndString) {
  Record r = HpglAbsolute();
  r[43] = "IN;";
  r[45] = "PG%p;";
  CCutInfo s = PlainSettings();
  s.m_feedAfterCut = 1;
  const std::string got = FileJob(r, Hook, s);
  // Extent 1016 steps: raise and move to (1016 x 10) / 10, then the page
  // command with the extent; no end string.
  EXPECT_EQ(got, "IN;PU508,508;PD1016,508;PD1016,1016;PU1016,0;PG1016;");
}

// A model without a page command still ends its job after the feed: a
// G-code program with its M2, a SUMMA cutter with its end string.
TEST_F(CutTest, FeedAfterCutWithoutAPageCommandKeepsTheEndString) {
  CCutInfo s = PlainSettings();
  s.m_feedAfterCut = 1;
  const Record gcode = {{1, "GCODE"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "GCODE"}, {24, "10"},
                        {40, "G00X%xY%y\\a"}, {41, "G01X%xY%y\\a"}, {42, "M2\\a"}, {43, "G90\\a"}};
  EXPECT_EQ(FileJob(gcode, Hook, s), "G90\nG00X0.500Y0.500\nG01X1.000Y0.500\nG01X1.000Y1.000\nG00X1.000Y0.000\nM2\n");
  EXPECT_EQ(FileJob(Family("SUMMA"), Hook, s), ";:ECN  A U508,508 A D1016,508 A D1016,1016 A U1016,0 F0 ");
}

TEST_F(CutTest, WeedingFrameSurroundsTheJob) {
  Record r = HpglAbsolute();
  r[43] = "IN;";
  CCutInfo s = PlainSettings();
  s.m_weed = 1;
  s.m_weedSpacing = 0.25;
  s.m_jobRect = RECT{5000, 5000, 10000, 10000};
  const std::string got = FileJob(r, [](NDecoupe&) {}, s);
  // 0.25 inch = 2500 units on each side: (2500, 2500) to (12500, 12500).
  EXPECT_EQ(got, "IN;PU254,254;PD1270,254;PD1270,1270;PD254,1270;PD254,254;PU0,0;PU;");
}

}  // namespace
}  // namespace cutting::test::golden_stream_test
