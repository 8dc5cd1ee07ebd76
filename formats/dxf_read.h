#pragma once
// The DXF reader's working model (internal to the reader): pieces of path in
// double-precision document units, chained and transformed exactly, and the
// groups they gather in, turned into drawing elements only at the end.

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/char_source.h"
#include "formats/dxf.h"
#include "platform/types.h"

class EPath;
class SElem;

namespace dxf {

// One node: a move or a line (point 0), a cubic (controls 0 and 1, end 2), or
// an arc (centre 0, end 2; clockwise when cw).
struct Node {
    int kind = 0;
    double x[3] = {0, 0, 0};
    double y[3] = {0, 0, 0};
    bool cw = false;
    double EndX() const { return kind == 0 || kind == 1 ? x[0] : x[2]; }
    double EndY() const { return kind == 0 || kind == 1 ? y[0] : y[2]; }
};

// A piece of outline: its nodes (the first a move) and the pen colour the
// entity gave it (without one it takes a new path's).
struct Piece {
    COLORREF pen = 0;
    bool hasPen = false;
    void SetPen(COLORREF colour)
    {
        pen = colour;
        hasPen = true;
    }
    std::deque<Node> nodes;
    bool closed = false;

    bool Empty() const { return nodes.size() < 2; }
    double FirstX() const { return nodes.front().x[0]; }
    double FirstY() const { return nodes.front().y[0]; }
    double LastX() const { return nodes.back().EndX(); }
    double LastY() const { return nodes.back().EndY(); }
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void ArcTo(double cx, double cy, bool cw, double ex, double ey);
    // The same outline run the other way.
    void Reverse();
    // Every arc becomes cubics (pieces of at most 45 degrees).
    void ArcsToCurves();
    // The element: a new path with the nodes, rounded to units, and the pen.
    EPath* Materialize() const;
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void Apply(double& x, double& y) const
    {
        const double nx = a * x + c * y + e;
        const double ny = b * x + d * y + f;
        x = nx;
        y = ny;
    }
    double Det() const { return a * d - b * c; }
    // Keeps circles circles (a turn, a uniform scale, perhaps a mirror).
    bool IsSimilarity() const;
    // first applied, then this.
    Affine Then(const Affine& first) const;
};

void TransformPiece(Piece& piece, const Affine& m);

// A block insertion: base point B lands on P, then the copy is scaled by
// (sx, sy) and turned by angle (radians) about P; mirrored in x afterwards
// when the insertion's extrusion points down.
struct Placement {
    double bx = 0, by = 0;
    double px = 0, py = 0;
    double sx = 1, sy = 1;
    double angle = 0;
    bool mirrorX = false;
    Affine ToAffine() const;
};

struct PendingInsert {
    std::string name;  // upper case
    Placement place;
    int columns = 1, rows = 1;
    double columnStep = 0, rowStep = 0;  // document units
};

struct Group {
    struct Child {
        std::unique_ptr<Piece> piece;
        std::unique_ptr<SElem> element;
        std::unique_ptr<Group> group;
        std::unique_ptr<PendingInsert> insert;
    };
    std::vector<Child> children;

    bool Empty() const { return children.empty(); }
    void AddPiece(std::unique_ptr<Piece> p);
    void AddElement(SElem* e);
    std::unique_ptr<Group> Clone() const;
    // The elements the group becomes: itself, its pieces and elements, and
    // its nested groups with theirs.
    long long Weight() const;
    // Every piece and element of the group and its nested groups.
    void ForEachLeaf(const std::function<void(Piece*, SElem*)>& fn);
    // The group as a drawing element (null when it has nothing); without a
    // group maker, its leaves are handed out one by one.
    void Build(std::vector<SElem*>& out);
};

// Applies the placement to every leaf of the group (texts through their own
// operations).
void PlaceGroup(Group& group, const Placement& place);

}  // namespace dxf

struct CDxf::Reader {
    CDxf& dxf;
    SDoc* doc;
    CharSource in;
    int code = 0;
    std::string value;     // trimmed, letter case kept
    std::string upper;     // the value in capitals (keywords)
    bool ok = false;
    long long insertBudget = 500'000;  // blocks an import may place, nested ones too
    double scale = 10000.0;  // document units per drawing unit
    bool utf8 = false;       // texts are UTF-8 (R2007 and later)
    long long leafBudget = static_cast<long long>(kMaxImportElements);  // elements an import may make, groups included
    bool budgetHit = false;
    dxf::Piece* currentPiece = nullptr;  // the piece whose colour vertices set
    // What the entity being read says of where it shows: on a sheet layout
    // (code 67 is 1) or invisible (code 60 is 1), not in the drawing; its
    // layer (code 8, "0" when it names none).
    bool paperSpace = false;
    std::string layer;
    std::set<std::string> hiddenLayers;  // layers turned off or frozen (upper case)
    std::vector<std::string> placing;    // the blocks being placed, outermost first

    struct Block {
        std::string name;  // upper case
        std::unique_ptr<dxf::Group> group;
        double bx = 0, by = 0;
    };
    std::vector<Block> blocks;
    std::unique_ptr<dxf::Group> topGroup;  // the import group

    Reader(CDxf& d, SDoc* document) : dxf(d), doc(document), in(d) {}

    // Reads the next pair; false at the end of the file.
    bool Next();
    bool IsCode0(const char* word) const { return ok && code == 0 && upper == word; }
    bool AtEnd() const { return !ok || IsCode0("EOF"); }
    double Real();              // the value as a number (refused: 0, counted)
    int Int();
    // Passes over an entity that is not read: to the next code 0 pair whose
    // value is a keyword.
    void Skip();

    void Walk();
    void ReadHeader();
    // The layer table: which layers are turned off or frozen.
    void ReadTables();
    void ReadBlocks();
    void ReadBlock();
    // The entities up to the pair that ends the section or block (code 0
    // with value endWord), into the group, chaining pieces.
    void ReadEntities(dxf::Group& group, const char* endWord);

    // Entity readers: called on the pair naming the entity; they leave the
    // pair that follows the entity current.
    std::unique_ptr<dxf::Piece> ReadLine();
    std::unique_ptr<dxf::Piece> ReadArc(dxf::Group& group);
    void ReadCircle(dxf::Group& group);
    std::unique_ptr<dxf::Piece> ReadPolyline();
    std::unique_ptr<dxf::Piece> ReadLwPolyline();
    std::unique_ptr<dxf::Piece> ReadSpline();
    std::unique_ptr<dxf::Piece> ReadEllipse();
    // A TEXT, an MTEXT (multiline) or the ATTRIB of a placed block
    // (attribute: its value shown as a TEXT is, unless it is invisible).
    void ReadText(dxf::Group& group, bool multiline, bool attribute = false);
    void ReadInsert(dxf::Group& group);

    // Instantiates the block into the group (nested insertions expanded);
    // depth guards against blocks that insert themselves.
    bool Instantiate(const dxf::PendingInsert& ref, dxf::Group& target, int depth);
    void ExpandPending(dxf::Group& group, int depth);

    CString TextValue() const;  // the value as program text (Windows-1252)
};
