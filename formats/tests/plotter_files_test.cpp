// HPGL/PLT, LUN and point-list files: reading as the plotter draws, writing
// the drawing back, and round trips.

#include <gtest/gtest.h>

#include "document/doc.h"
#include "formats/lun.h"
#include "formats/plt.h"
#include "formats/tests/files_support.h"
#include "formats/txt.h"
#include "platform/message.h"
#include "raster/raster_settings.h"

namespace {

class PlotterFiles : public ::testing::Test {
protected:
    void SetUp() override { InstallRasterServices(); }
    void TearDown() override { ClearDocument(doc); }

    std::vector<std::string> ImportPlt(const std::string& text, double resolution = 1000.0)
    {
        const std::string path = WriteScratch("in.plt", text);
        CPlt plt(std::filesystem::path(path), 1);
        plt.m_resolution = resolution;
        EXPECT_EQ(plt.Import(&doc), 1);
        return Describe();
    }

    std::vector<std::string> ImportLun(const std::string& text)
    {
        const std::string path = WriteScratch("in.lun", text);
        CLun lun(std::filesystem::path(path), 1);
        lun.Import(&doc);
        return Describe();
    }

    std::vector<std::string> Describe()
    {
        std::vector<std::string> out;
        for (SElem* e : doc.m_elements) {
            if (e->IsPath()) {
                auto* p = static_cast<EPath*>(e);
                out.push_back(NodeText(*p) + (p->m_closed ? " closed" : ""));
            } else {
                CRect b;
                e->GetBounds(&b, 0);
                out.push_back("shape " + std::to_string(ElemLeft(b)) + "," + std::to_string(ElemBottom(b)) + "," +
                              std::to_string(ElemRight(b)) + "," + std::to_string(ElemTop(b)));
            }
        }
        return out;
    }

    SDoc doc;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(PlotterFiles, HpglPenMovesBecomePaths)
{
    struct Case {
        const char* input;
        Lines expected;
    };
    const Case cases[] = {
        // Absolute pairs at 1000 units per inch.
        {"PU100,200;PD300,200,300,400;", {"M1000,2000 L3000,2000 L3000,4000"}},
        // Relative pairs from the pen; the bare PR opens nothing.
        {"PR;PU100,100;PD100,0,0,100;", {"M1000,1000 L2000,1000 L2000,2000"}},
        // An absolute pair sets the pen: the relative move after it starts there.
        {"PA;PU100,100;PD200,200;PR;PD10,0;", {"M1000,1000 L2000,2000 L2100,2000"}},
        // Decimals are kept by every command, pen-up moves included.
        {"PU10.9,5;PD20.5,5;", {"M109,50 L205,50"}},
        // Lower-case mnemonics are commands, as plotters take them.
        {"pu100,100;pd200,100;", {"M1000,1000 L2000,1000"}},
        // A PD before any PU starts at the pen.
        {"PD100,0;", {"M0,0 L1000,0"}},
        // PA and PR move or draw as the pen stands; separators of any kind.
        {"PU0 0;PD;PA100 0\n100,100;PU;PA 500,500;", {"M0,0 L1000,0 L1000,1000"}},
        // Ends 9 units apart close the path (the last point lands on the
        // first); 10 units apart they stay open.
        {"PU0,0;PD100,0,100,100,0.9,0;", {"M0,0 L1000,0 L1000,1000 L0,0 closed"}},
        {"PU0,0;PD100,0,100,100,1,0;", {"M0,0 L1000,0 L1000,1000 L10,0"}},
        // Label text is not read as commands; the pen goes on from the end
        // of the label (8 characters of 112.5 units here).
        {"PU0,0;LBPU SPD 3\x03PD100,0;", {"M9000,0 L1000,0"}},
        // Nor is it up to the terminator DT sets, nor, after DT alone, up
        // to ETX again (13 characters, an ETX or a '#' among them).
        {"DT#;PU0,0;LBPD 9,9\x03PD 8,8#PD100,0;", {"M14625,0 L1000,0"}},
        {"DT#;LBA#;DT;PU0,0;LBPD 9,9#PD 8,8\x03PD100,0;", {"M14625,0 L1000,0"}},
        // Labels kept for later, text for the display and quoted strings
        // (a quote written twice inside) are not read either.
        {"PU0,0;BLPD9,9\x03PD100,0;", {"M0,0 L1000,0"}},
        {"PU0,0;WDPD9,9\x03PD100,0;", {"M0,0 L1000,0"}},
        {"PU0,0;CO\"PD9,9 \"\"PD8,8\"\" PD7,7\";PD100,0;", {"M0,0 L1000,0"}},
        // The symbol character of SM is not the start of a command, with or
        // without the ';' after it.
        {"PU0,0;SMPPD100,0;SM;", {"M0,0 L1000,0"}},
        {"PU0,0;SMP;PD100,0;SMC;PD100,100;", {"M0,0 L1000,0 L1000,1000"}},
        // Nothing but other commands: nothing.
        {"IN;SC;VS36;", {}},
    };
    for (const Case& c : cases) {
        ClearDocument(doc);
        EXPECT_EQ(ImportPlt(c.input), c.expected) << c.input;
    }
}

// A label moves the pen as the plotter's does, to the end of its text, so
// that the moves after it land where the plotter puts them: each plot
// writes a label from 1000,1000, then draws a stroke of 500 units up from
// the pen. A character moves the pen 1.5 character widths along the label,
// a line feed two heights down; the characters' size is a share of the
// P1-P2 frame (an A4 sheet's, 10000 by 7200 units, until IP sets another:
// 112.5 and 216 units) or centimetres (SI).
TEST_F(PlotterFiles, HpglLabelsMoveThePenToTheirEnd)
{
    struct Case {
        const char* settings;  // before the pen moves to 1000,1000
        std::string label;     // the label's commands
        Lines expected;
        double resolution = 1000.0;
    };
    const std::string stroke = "PR0,0;PD0,500;";
    const Case cases[] = {
        // The plotter's own size: two characters of 112.5 units.
        {"", "LBAB\x03;", {"M12250,10000 L12250,15000"}},
        // Spaces, accented and unknown characters are characters too; NUL
        // and the shift characters are not.
        {"", std::string("LBA B\x01\xe9\x00\x0e\x0f\x03;", 12), {"M15625,10000 L15625,15000"}},
        // A relative size in a frame of 20000 by 10000: 600 units a
        // character, 800 a line; a carriage return goes back to 1000 and a
        // line feed down a line.
        {"IP0,0,20000,10000;SR2,4;", "LBAB\r\nC\x03;", {"M16000,2000 L16000,7000"}},
        // A line feed alone keeps the place in the line.
        {"IP0,0,20000,10000;SR2,4;", "LBAB\nC\x03;", {"M28000,2000 L28000,7000"}},
        // Upwards (DI 0,1): the line feed goes right.
        {"IP0,0,20000,10000;SR2,4;DI0,1;", "LBAB\r\nC\x03;", {"M18000,16000 L18000,21000"}},
        // Along the frame's diagonal (DR 1,1 of a frame twice as wide as
        // high): a direction of 2 to 1.
        {"IP0,0,20000,10000;SR2,4;DR1,1;", "LBA\x03;", {"M15366,12683 L15366,17683"}},
        // Extra space of one character and one line.
        {"IP0,0,20000,10000;SR2,4;ES1,1;", "LBAB\r\nC\x03;", {"M22000,-6000 L22000,-1000"}},
        // A backspace goes back a character, a tab half of one.
        {"IP0,0,20000,10000;SR2,4;", "LBAB\bC\t\x03;", {"M19000,10000 L19000,15000"}},
        // A second label's carriage return goes back to where the pen was
        // last moved, not to where that label began.
        {"IP0,0,20000,10000;SR2,4;", "LBAB\x03LB\rC\x03;", {"M16000,10000 L16000,15000"}},
        // Centred on the pen (LO 4), each line by itself; ended on it (LO 17).
        {"IP0,0,20000,10000;SR2,4;LO4;", "LBABCD\r\nC\x03;", {"M13000,2000 L13000,7000"}},
        {"IP0,0,20000,10000;SR2,4;LO17;", "LBAB\x03LBC\x03;", {"M10000,10000 L10000,15000"}},
        // DF gives the plotter's settings back; IN its frame too.
        {"IP0,0,20000,10000;SR2,4;LO7;DI0,1;ES1;DF;IP;", "LBAB\x03;", {"M12250,10000 L12250,15000"}},
        {"IP0,0,20000,10000;SR2,4;IN;", "LBAB\x03;", {"M12250,10000 L12250,15000"}},
        // SR and SI alone: their defaults, 0.75 and 1.5 percent of the
        // frame, and 0.187 by 0.269 cm (at 1016 units an inch).
        {"IP0,0,20000,10000;SR;", "LBA\x03;", {"M12250,10000 L12250,15000"}},
        {"SI;", "LBA\x03;", {"M10946,9842 L10946,14763"}, 1016.0},
        // Absolute sizes in centimetres: 2.54 cm wide, 1.5 inches a
        // character at 1016 units an inch.
        {"SI2.54,2.54;", "LBA\x03;", {"M24842,9842 L24842,14763"}, 1016.0},
        // The pen held down through a label draws on from its end, not
        // from where the label began.
        {"", "PD;LBAB\x03;PA1000,0;PU;", {"M12250,10000 L10000,0", "M10000,0 L10000,5000"}},
        // A terminator printed (DT mode 0) is the label's last character:
        // the pen goes on past it; not printed (mode 1, or no mode) it moves
        // nothing. The mode may follow the character without a comma.
        {"IP0,0,20000,10000;SR2,4;DT#,0;", "LBAB#;", {"M28000,10000 L28000,15000"}},
        {"IP0,0,20000,10000;SR2,4;DT#0;", "LBAB#;", {"M28000,10000 L28000,15000"}},
        {"IP0,0,20000,10000;SR2,4;DT#,1;", "LBAB#;", {"M22000,10000 L22000,15000"}},
        {"IP0,0,20000,10000;SR2,4;DT#,0;DT@;", "LBAB#@;", {"M28000,10000 L28000,15000"}},
        // A control character printed does what it does in the text: a
        // carriage return goes back, a line feed down a line.
        {"IP0,0,20000,10000;SR2,4;DT\r,0;", "LBAB\r;", {"M10000,10000 L10000,15000"}},
        {"IP0,0,20000,10000;SR2,4;DT\n,0;", "LBAB\n;", {"M22000,2000 L22000,7000"}},
        // Centred on the pen, the terminator printed is part of the text.
        {"IP0,0,20000,10000;SR2,4;LO4;DT#,0;", "LBAB#;", {"M19000,10000 L19000,15000"}},
        // IN and DF give back ETX, not printed.
        {"DT#;IN;IP0,0,20000,10000;SR2,4;", "LBA#B\x03;", {"M28000,10000 L28000,15000"}},
        {"IP0,0,20000,10000;DT#,0;DF;SR2,4;", "LBA#B\x03;", {"M28000,10000 L28000,15000"}},
        // A size beyond reason, a size of one number and a direction of
        // nothing change nothing.
        {"IP0,0,20000,10000;SR2,4;SR2000000000,5;SR7;DI0,0;", "LBA\x03;", {"M16000,10000 L16000,15000"}},
    };
    for (const Case& c : cases) {
        ClearDocument(doc);
        const std::string plot = std::string("IN;SP1;") + c.settings + "PU1000,1000;" + c.label + stroke;
        EXPECT_EQ(ImportPlt(plot, c.resolution), c.expected) << c.settings << " " << c.label;
    }
}

// A character plot (CP) moves the pen by character cells as a label does,
// with the pen up: each plot moves the pen to 1000,1000, plots, then draws
// a stroke of 500 units up from the pen. In a frame of 20000 by 10000 with
// SR 2,4 a character is 600 units and a line 800; CP x,y goes x characters
// along the label's direction and y lines up from it and leaves the
// carriage-return point; CP alone is a carriage return and a line feed.
TEST_F(PlotterFiles, HpglCharacterPlotsMoveThePenByCharacterCells)
{
    struct Case {
        const char* settings;  // after the frame and size, before the pen moves to 1000,1000
        std::string plot;      // the character plots
        Lines expected;
    };
    const std::string stroke = "PR0,0;PD0,500;";
    const Case cases[] = {
        {"", "CP3,0;", {"M28000,10000 L28000,15000"}},
        {"", "cp0,1;", {"M10000,18000 L10000,23000"}},
        {"", "CP-1,-2;", {"M4000,-6000 L4000,-1000"}},
        {"", "CP1.5,.5;", {"M19000,14000 L19000,19000"}},
        // Alone: back to where the pen was moved, a line down.
        {"", "CP;", {"M10000,2000 L10000,7000"}},
        {"", "CP3,-1;CP;", {"M10000,2000 L10000,7000"}},
        {"", "CP;CP;", {"M10000,-6000 L10000,-1000"}},
        {"", "LBAB\x03" "CP;", {"M10000,2000 L10000,7000"}},
        {"", "LBAB\r\nC\x03" "CP;", {"M10000,-6000 L10000,-1000"}},
        // After the plot a label's carriage return still goes back to
        // where the pen was moved.
        {"", "CP2,-1;LB\rA\x03;", {"M16000,10000 L16000,15000"}},
        // Upwards (DI 0,1): lines up go left; extra space widens both.
        {"DI0,1;", "CP2,1;", {"M2000,22000 L2000,27000"}},
        {"ES1,1;", "CP2,1;", {"M34000,26000 L34000,31000"}},
        // Centimetres (SI 1,1 at 1000 units an inch: 393.7 units).
        {"SI1,1;", "CP1,0;", {"M15905,10000 L15905,15000"}},
        // One number, or a number refused, moves nothing.
        {"", "CP1;", {"M10000,10000 L10000,15000"}},
        {"", "CP2000000000,0;", {"M10000,10000 L10000,15000"}},
        // The pen held down is lifted for the move: the line drawn after
        // it starts where it went.
        {"", "PD;CP2,0;PA3000,1000;PU;", {"M22000,10000 L30000,10000", "M30000,10000 L30000,15000"}},
    };
    for (const Case& c : cases) {
        ClearDocument(doc);
        const std::string plot =
            std::string("IN;SP1;IP0,0,20000,10000;SR2,4;") + c.settings + "PU1000,1000;" + c.plot + stroke;
        EXPECT_EQ(ImportPlt(plot), c.expected) << c.settings << " " << c.plot;
    }
}

// The commands that draw or place which the reader passed over: each once,
// in the order met; none for commands that do not draw, nor for command
// letters inside text.
TEST_F(PlotterFiles, HpglCommandsPassedOverAreNamedOnceInOrder)
{
    struct Case {
        const char* input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"IN;SP1;PU0,0;PD10,0;PU;", {}},
        {"IN;VS10;LT;PG;DF;", {}},
        {"IN;SC0,10,0,10;IP0,0,100,100;LBx\x03;SC;IP;", {"SC", "IP", "LB"}},
        {"aa10,10,90;ar5,5,45;at1,1,2,2;AA1,1,1;", {"AA", "AR", "AT"}},
        {"BZ1,1,2,2,3,3;EA1,1;ER1,1;EP;EW1,0,90;FP;RA1,1;RR1,1;WG1,0,90;RO90;IW0,0,1,1;",
         {"BZ", "EA", "ER", "EP", "EW", "FP", "RA", "RR", "WG", "RO", "IW"}},
        {"SM;SM;", {}},
        {"SMSCPA;SM*;", {"SM"}},
        {"BLx\x03;PB;CP1,0;CP;DI0,1;SI.2,.3;", {"PB"}},
        {"LBSC IP AA\x03;BLRO\x03;WDWG\x03;CO\"EA\";", {"LB"}},
        {"DT@;LBAA\x03SC@RR1,1;", {"LB", "RR"}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteScratch("in.plt", c.input);
        CPlt plt(std::filesystem::path(path), 1);
        plt.Import(&doc);
        EXPECT_EQ(plt.PassedOver(), c.expected) << c.input;
        ClearDocument(doc);
    }
}

TEST_F(PlotterFiles, HpglCirclesComeAfterPathsWithTheRadiusFirst)
{
    // CI's second number (the chord angle) does not replace the radius.
    const Lines got = ImportPlt("PU100,100;CI50,5;PD200,100;");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "M1000,1000 L2000,1000");
    CRect b;
    doc.m_elements.back()->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 500);
    EXPECT_EQ(ElemBottom(b), 500);
    EXPECT_EQ(ElemRight(b), 1500);
    EXPECT_EQ(ElemTop(b), 1500);
    ClearDocument(doc);
    // 1016 plotter units make one inch.
    EXPECT_EQ(ImportPlt("PU0,0;PD1016,0,1016,2032;", 1016.0), (Lines{"M0,0 L10000,0 L10000,20000"}));
}

TEST_F(PlotterFiles, HpglPenHoldsUntilTheNextSelection)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    ImportPlt("SP2;PU0,0;PD10,10;PU20,20;PD30,30;SP6;PD40,40;PU0,0;SP13;PD5,5;");
    ASSERT_EQ(doc.m_elements.size(), 4u);
    auto it = doc.m_elements.begin();
    EXPECT_EQ((*it++)->GetPenColor(), red);   // SP before PU, the usual order
    EXPECT_EQ((*it++)->GetPenColor(), red);   // still the same pen
    EXPECT_EQ((*it++)->GetPenColor(), blue);  // a new pen mid-line starts a new path at the pen
    EXPECT_EQ((*it)->GetPenColor(), RGB(0, 0, 0));
    ClearDocument(doc);
    ImportPlt("PU0,0;SP2;PD10,10;");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(doc.m_elements.front()->GetPenColor(), red);
}

TEST_F(PlotterFiles, HpglRefusesNumbersBeyondTheDrawing)
{
    // A coordinate far past any sign breaks the line instead of wrapping.
    EXPECT_EQ(ImportPlt("PU0,0;PD100,0,99999999999999,0,200,0;PU;PD300,0;"),
              (Lines{"M0,0 L1000,0", "M2000,0 L3000,0"}));
}

TEST_F(PlotterFiles, HpglExportWritesPenMovesWithThePenOfEachPath)
{
    auto* red = new EPath();
    red->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000)});
    red->SetPenColor(RGB(255, 0, 0), 0);
    auto* odd = new EPath();
    odd->SetGeometry({kNodeMove, kNodeLine}, {CPoint(-5000, 0), CPoint(-5000, 25000)});
    odd->SetPenColor(RGB(1, 2, 3), 0);
    auto* black = new EPath();
    black->SetGeometry({kNodeMove, kNodeLine}, {CPoint(0, 0), CPoint(20001, 1)});
    black->SetPenColor(0, 0);
    doc.AddElement(red, false);
    doc.AddElement(odd, false);
    doc.AddElement(black, false);
    const std::string path = ScratchPath("out.plt");
    {
        CPlt plt(std::filesystem::path(path), 0);
        ASSERT_TRUE(plt.Export(nullptr, &doc, 0));
    }
    EXPECT_EQ(ReadBytes(path),
              "PU 0 0;\r\nSP 2;\r\nPD 1000 0;\r\nPD 1000 1000;\r\n"
              "PU -500 0;\r\nSP 0;\r\nPD -500 2500;\r\n"
              "PU 0 0;\r\nSP 13;\r\nPD 2000 0;\r\n\r\n");
    // Read back: the same points and pens (pen 0 writes black).
    ClearDocument(doc);
    CPlt back(std::filesystem::path(path), 1);
    back.Import(&doc);
    EXPECT_EQ(Describe(), (Lines{"M0,0 L10000,0 L10000,10000", "M-5000,0 L-5000,25000", "M0,0 L20000,0"}));
    EXPECT_EQ(doc.m_elements.front()->GetPenColor(), RGB(255, 0, 0));
}

TEST_F(PlotterFiles, LunReadsMillimetresWithThePenAsCurrentPoint)
{
    struct Case {
        const char* input;
        Lines expected;
    };
    const Case cases[] = {
        {"PU 0,0\nPD 25.4,0\nPD 25.4,25.4\n", {"M0,0 L10000,0 L10000,10000"}},
        // PR moves from the pen; PA changes the mode and moves nowhere.
        {"PU 25.4,0\nPR 25.4,0\nPD 0,25.4\nPA 99,99\nPD 0,0\n", {"M10000,0", "M20000,0 L20000,10000 L0,0"}},
        // Lower case, and a PD before any PU starts at the pen.
        {"pd 25.4,25.4\n", {"M0,0 L10000,10000"}},
        // The closing PU 0,0 of our own files adds nothing.
        {"PU 0,0\nPD 2.54,0\nPU 0,0\n", {"M0,0 L1000,0"}},
    };
    for (const Case& c : cases) {
        ClearDocument(doc);
        Lines got = ImportLun(c.input);
        // Single-node paths are dropped before they reach the document.
        Lines expected;
        for (const std::string& e : c.expected)
            if (e.find(' ') != std::string::npos)
                expected.push_back(e);
        EXPECT_EQ(got, expected) << c.input;
    }
}

TEST_F(PlotterFiles, LunExportFormatAndRoundTrip)
{
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine}, {CPoint(5000, 10000), CPoint(12345, -678), CPoint(5000, 10000)});
    doc.AddElement(p, false);
    const std::string path = ScratchPath("out.lun");
    {
        CLun lun(std::filesystem::path(path), 0);
        ASSERT_TRUE(lun.Export(nullptr, &doc, 0));
    }
    EXPECT_EQ(ReadBytes(path), "PU 12.70 ,25.40 \r\nPD 31.36 ,-1.72 \r\nPD 12.70 ,25.40 \r\nPU 0,0\r\n");
    ClearDocument(doc);
    CLun back(std::filesystem::path(path), 1);
    back.Import(&doc);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    const auto* q = static_cast<EPath*>(doc.m_elements.front());
    ASSERT_EQ(q->m_points.size(), 3u);
    // Two decimals of a millimetre: within 4 units of where they were.
    const CPoint want[3] = {CPoint(5000, 10000), CPoint(12345, -678), CPoint(5000, 10000)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(q->m_points[i].x, want[i].x, 4) << i;
        EXPECT_NEAR(q->m_points[i].y, want[i].y, 4) << i;
    }
    EXPECT_TRUE(q->m_closed);
}

TEST_F(PlotterFiles, PointListsMakeOnePath)
{
    struct Case {
        std::string input;
        const char* expected;  // empty: nothing added
    };
    const Case cases[] = {
        {"0,0 1,0 1,1 0,0", "M0,0 L10000,0 L10000,10000 L0,0 closed"},
        {"(0.5,0.5 2,0.5)", "M5000,5000 L20000,5000"},
        {"0.5\n0.5\n2\n0.5\n", "M5000,5000 L20000,5000"},
        // A semicolon between the two numbers of a pair drops the first.
        {"1,1 2;3 4,4", "M10000,10000 L30000,40000"},
        {"1.5,2.5", ""},
        // Saved by Notepad as UTF-8 with its mark, or as "Unicode" (UTF-16
        // with its mark, either byte order): the same pairs.
        {"\xEF\xBB\xBF(0.5,0.5 2,0.5)\r\n", "M5000,5000 L20000,5000"},
        {std::string("\xFF\xFE\x28\x00\x30\x00\x2E\x00\x35\x00\x2C\x00\x30\x00\x2E\x00\x35\x00\x20\x00\x32\x00\x2C\x00\x30\x00\x2E\x00\x35\x00\x29\x00\x0D\x00\x0A\x00", 36), "M5000,5000 L20000,5000"},
        {std::string("\xFE\xFF\x00\x28\x00\x30\x00\x2E\x00\x35\x00\x2C\x00\x30\x00\x2E\x00\x35\x00\x20\x00\x32\x00\x2C\x00\x30\x00\x2E\x00\x35\x00\x29\x00\x0D\x00\x0A", 36), "M5000,5000 L20000,5000"},
    };
    for (const Case& c : cases) {
        ClearDocument(doc);
        const std::string path = WriteScratch("points.txt", c.input);
        CPointxy reader(std::filesystem::path(path), 1);
        EXPECT_EQ(reader.Import(&doc), 1);
        if (!*c.expected) {
            EXPECT_TRUE(doc.m_elements.empty()) << c.input;
            continue;
        }
        ASSERT_EQ(doc.m_elements.size(), 1u) << c.input;
        auto* p = static_cast<EPath*>(doc.m_elements.front());
        EXPECT_EQ(NodeText(*p) + (p->m_closed ? " closed" : ""), c.expected) << c.input;
    }
}

TEST_F(PlotterFiles, AFileThatCannotBeOpenedAddsNothing)
{
    ScopedMessageRecorder messages;
    const std::string missing = ScratchPath("no-such-folder/x.plt");
    CPlt plt(std::filesystem::path(missing), 1);
    EXPECT_EQ(plt.Import(&doc), 1);
    CLun lun(std::filesystem::path(missing), 1);
    lun.Import(&doc);
    EXPECT_TRUE(doc.m_elements.empty());
    EXPECT_EQ(messages.Count(), 2u);
    // A writer on a folder that does not exist writes nothing and says so.
    CPlt out(std::filesystem::path(ScratchPath("no-such-folder") + "/y.plt"), 0);
    EXPECT_FALSE(out.Export(nullptr, &doc, 0));
    EXPECT_EQ(messages.Count(), 3u);
}
