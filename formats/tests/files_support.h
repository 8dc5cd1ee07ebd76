#pragma once
// Helpers of the file-format tests: scratch files, the elements a reader
// added, paths as text.

#include <string>
#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "platform/tests/peer_paths.h"

// Writes the bytes to a scratch file of that name; returns its path.
std::string WriteScratch(const std::string& name, const std::string& bytes);
std::string ReadBytes(const std::string& path);
std::string ScratchPath(const std::string& name);
std::string TestDataPath(const std::string& name);

// "M1000,2000 L3000,2000 C.. A(cx,cy,cw)x,y" for the nodes of a path.
std::string NodeText(const EPath& p);

// The live elements of the document, groups entered (leaves in order).
std::vector<SElem*> Leaves(SDoc& doc);
std::vector<EPath*> LeafPaths(SDoc& doc);

// The outline of a path flattened finely (document units), contour starts
// marked by a NaN-free break list.
struct Outline {
    std::vector<std::vector<CPoint>> contours;
};
Outline Flatten(const EPath& p);
// How many of the points lie farther than tol from every segment of the
// outline (a grid of the segments keeps it fast).
int CountFartherThan(const std::vector<std::vector<double>>& points, const Outline& outline, double tol);

// Runs a command and gives its standard output (empty on failure); status
// gets its exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveProgram(const std::string& name);

// Removes the drawing's elements and their history.
void ClearDocument(SDoc& doc);
