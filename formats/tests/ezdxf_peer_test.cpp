// ezdxf as peer: drawings it writes (R12, R2000 in inches, R2018 in mm) are
// read here to the outline ezdxf itself flattens them to, within a
// thousandth of an inch; the files we write read strictly in ezdxf with a
// clean audit and the same entities and coordinates.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <filesystem>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/tests/files_support.h"
#include "raster/raster_settings.h"

namespace {

// The absolute path keeps the probe and both script runs on one interpreter, whatever PATH says.
const char* kPython = "/usr/bin/python3";

std::string Script() { return TestDataPath("ezdxf_peer.py"); }

// Tries the import in a child interpreter and goes by its exit status, so a missing interpreter
// counts the same as a missing module. Both tests skip then instead of failing.
bool HaveEzdxf()
{
    int status = 1;
    RunCommand(std::string(kPython) + " -c 'import ezdxf' 2>/dev/null", &status);
    return status == 0;
}

struct PeerOutline {
    std::string type;
    std::vector<std::vector<double>> points;  // document units
};

// Reads the JSON that the script's "make" run leaves beside each drawing: an array of objects with
// a type and a list of points. A missing or malformed file parses to an empty array, which the
// caller's check for an empty result catches.
std::vector<PeerOutline> ReadPeerOutlines(const std::string& file)
{
    const QByteArray bytes = QByteArray::fromStdString(ReadBytes(file));
    std::vector<PeerOutline> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(bytes).array()) {
        PeerOutline o;
        o.type = v.toObject()["type"].toString().toStdString();
        // The same factor serves the inch and the millimetre drawings, so the JSON has to hold
        // inches in either case: 1.25 becomes 12500 document units.
        for (const QJsonValue& p : v.toObject()["points"].toArray())
            o.points.push_back({p.toArray()[0].toDouble() * 10000.0, p.toArray()[1].toDouble() * 10000.0});
        out.push_back(o);
    }
    return out;
}

}  // namespace

// Compares geometry only: the contours of both sides are pooled per drawing, so a different
// number, order or grouping of entities does not fail the test as long as the lines run in the
// same places.
TEST(EzdxfPeer, OurImportFollowsEzdxfsFlattening)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    InstallRasterServices();
    const std::string folder = ScratchPath("ezdxf");
    // Clears the results of an earlier run, so that a drawing or JSON file the script no longer
    // writes cannot be compared by accident.
    std::filesystem::remove_all(folder);
    int status = 1;
    RunCommand(std::string(kPython) + " " + ShellWord(Script()) + " make " + ShellWord(folder), &status);
    ASSERT_EQ(status, 0);
    for (const char* name : {"r12", "r2000_inch", "r2018_mm", "cad_mm", "cad_inch"}) {
        SDoc doc;
        // The second argument opens the file for reading when 1; the export test below passes 0 to
        // write.
        CDxf dxf(std::filesystem::path(folder + "/" + name + ".dxf"), 1);
        dxf.Import(&doc);
        const std::vector<PeerOutline> peer = ReadPeerOutlines(folder + "/" + name + ".json");
        ASSERT_FALSE(peer.empty()) << name;
        // Our outlines, finely flattened.
        Outline ours;
        for (EPath* p : LeafPaths(doc)) {
            const Outline o = Flatten(*p);
            ours.contours.insert(ours.contours.end(), o.contours.begin(), o.contours.end());
        }
        Outline theirs;
        std::vector<std::vector<double>> theirPoints;
        for (const PeerOutline& o : peer) {
            theirs.contours.emplace_back();
            for (const auto& q : o.points) {
                // An Outline holds whole units, so the peer's points are rounded here, by at most
                // half a unit per axis against a tolerance of 10. The unrounded values are kept in
                // theirPoints for the measurement in the other direction.
                theirs.contours.back().push_back(CPoint(static_cast<int>(std::lround(q[0])), static_cast<int>(std::lround(q[1]))));
                theirPoints.push_back(q);
            }
        }
        std::vector<std::vector<double>> ourPoints;
        for (const auto& c : ours.contours)
            for (const CPoint& q : c)
                ourPoints.push_back({static_cast<double>(q.x), static_cast<double>(q.y)});
        // Every point of theirs near our outline and every point of ours near
        // theirs: 10 units are a thousandth of an inch.
        const int theirsMissed = CountFartherThan(theirPoints, ours, 10.0);
        // The two counts find different errors: this one geometry that our import lost or
        // misplaced, the next one geometry that we drew and ezdxf did not.
        EXPECT_EQ(theirsMissed, 0) << name;
        EXPECT_EQ(CountFartherThan(ourPoints, theirs, 10.0), 0) << name;
        // Which of their outlines are missed, to name the entity at fault.
        for (size_t i = 0; theirsMissed > 0 && i < peer.size(); ++i) {
            const int missed = CountFartherThan(peer[i].points, ours, 10.0);
            // The message is evaluated only when the check fails. At least one point was missed
            // then, so front() has a point to give.
            EXPECT_EQ(missed, 0) << name << ": outline " << i << " (" << peer[i].type << ") starting at "
                                 << peer[i].points.front()[0] << ", " << peer[i].points.front()[1];
        }
        ClearDocument(doc);
    }
}

// The order of the three elements matters: the checks below find the square at entities 0 to 3,
// the arc at 4 and the curve from 5 to the end.
TEST(EzdxfPeer, EzdxfReadsWhatWeWrite)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    InstallRasterServices();
    SDoc doc;
    auto* square = new EPath();
    square->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                        {CPoint(0, 0), CPoint(25000, 0), CPoint(25000, 12500), CPoint(0, 12500), CPoint(0, 0)});
    square->SetPenColor(RGB(255, 0, 0), 0);
    doc.AddElement(square, false);
    auto* arc = new EPath();
    // An arc node takes three points: the centre, a flag whose x of 1 means clockwise, and the
    // end. This one runs from (0, 10000) round (0, 0) to (10000, 0).
    arc->SetGeometry({kNodeMove, kNodeArc}, {CPoint(0, 10000), CPoint(0, 0), CPoint(1, 0), CPoint(10000, 0)});
    doc.AddElement(arc, false);
    auto* curve = new EPath();
    curve->SetGeometry({kNodeMove, kNodeBezier},
                       {CPoint(0, 0), CPoint(0, 20000), CPoint(30000, 20000), CPoint(30000, 0)});
    curve->SetPenColor(RGB(0, 0, 255), 0);
    doc.AddElement(curve, false);
    const std::string file = ScratchPath("ours.dxf");
    {
        // The inner scope destroys the writer before the script opens the file.
        CDxf out(std::filesystem::path(file), 0);
        ASSERT_TRUE(out.Export(nullptr, &doc, 0));
    }
    int status = 1;
    // Error output is merged in so that a Python traceback shows up in the failure messages. On
    // success the script must print nothing but its JSON, or the parse below yields an empty
    // object.
    const std::string json = RunCommand(std::string(kPython) + " " + ShellWord(Script()) + " check " + ShellWord(file) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << json;
    const QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    EXPECT_EQ(result["errors"].toInt(), 0) << json;
    const QJsonArray entities = result["entities"].toArray();
    // Four lines and the arc make five, so more than six demands at least two lines for the curve.
    // It also stops the test before the indexing below when the output held no entities.
    ASSERT_GT(entities.size(), 6);
    // The square: four lines with pen 2 on layer 0.
    const double want[4][4] = {{0, 0, 2.5, 0}, {2.5, 0, 2.5, 1.25}, {2.5, 1.25, 0, 1.25}, {0, 1.25, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject e = entities[i].toObject();
        EXPECT_EQ(e["type"].toString(), "LINE");
        EXPECT_EQ(e["color"].toInt(), 2);
        EXPECT_EQ(e["layer"].toString(), "0");
        EXPECT_EQ(e["linetype"].toString().toUpper(), "CONTINUOUS");
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(e["values"].toArray()[k].toDouble(), want[i][k], 1e-6);
    }
    // The clockwise quarter arc: from 0 to 90 degrees, radius one inch.
    const QJsonObject a = entities[4].toObject();
    EXPECT_EQ(a["type"].toString(), "ARC");
    // Centre x and y, radius, start and end angle. A DXF arc runs counter-clockwise, so our
    // clockwise quarter from 90 down to 0 degrees comes back with its ends exchanged, as 0 to 90.
    const double arcWant[5] = {0, 0, 1, 0, 90};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(a["values"].toArray()[k].toDouble(), arcWant[k], 1e-6);
    // The curve: lines joined end to end from (0, 0) to (3, 0).
    double x = 0, y = 0;
    // x and y carry the end of the previous line, so each line must start where the last one
    // stopped. The number of lines is left open, since it depends on how finely the export
    // flattens the curve.
    for (int i = 5; i < entities.size(); ++i) {
        const QJsonArray v = entities[i].toObject()["values"].toArray();
        EXPECT_EQ(entities[i].toObject()["color"].toInt(), 6);
        EXPECT_NEAR(v[0].toDouble(), x, 1e-6);
        EXPECT_NEAR(v[1].toDouble(), y, 1e-6);
        x = v[2].toDouble();
        y = v[3].toDouble();
    }
    EXPECT_NEAR(x, 3.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
    ClearDocument(doc);
}
