// A document holding one element of each shape class, for the file and
// robustness tests.
#pragma once

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/drill_point.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/template.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "path/path.h"

// Ellipse, circle pie, compound path, shadow of an ellipse, origin corner
// mark, drill point, dimension, ticked choice frame and text frame.
inline void FillWithEveryShape(SDoc& doc) {
  doc.AddElement(new EEllipse(0, 0, 20000, 10000), false);
  auto* circle = new ECircle(30000, 0, 40000, 10000);
  circle->m_endPoint = CPoint(35000, 10000);
  circle->m_engravePasses = 2;
  doc.AddElement(circle, false);
  auto* compound = new CSuperPath;
  auto* path = new EPath();
  path->SetGeometry({0, 1, 1}, {CPoint(0, 20000), CPoint(10000, 20000), CPoint(20000, 25000)});
  path->m_closed = 0;
  compound->SetParts(path, new ETextLine("Fitted"), new ETextLine("Fitted"));
  doc.AddElement(compound, false);
  EEllipse source(50000, 0, 60000, 5000);
  doc.AddElement(new CShadow(&source, 625, -625, RGB(100, 100, 100)), false);
  auto* corner = new CRegistre(3);
  corner->m_markSize = 8000;
  corner->SetShape(3);
  corner->m_originFlag = 1;
  corner->Translate(0, 0, 10000, 40000);
  doc.AddElement(corner, false);
  auto* drill = new CPointDrille;
  drill->Set(70000, 5000, 0.125);
  drill->m_engravePasses = 3;
  doc.AddElement(drill, false);
  auto* dim = new CLignesCotes;
  dim->SetLinear(0, 50000, 0, 49000, 20000, 50000, 20000, 49000, 5, 1, 2, 1);
  doc.AddElement(dim, false);
  auto* choice = new CTemplate(8.0, 1.0, 9.0, 2.0);
  choice->m_kind = CTemplate::kChoice;
  choice->ToggleChoice(nullptr);
  choice->m_lineSpacing = 120;
  choice->m_fontSize = 10;
  doc.AddElement(choice, false);
  auto* text = new CTemplate(8.0, 3.0, 10.0, 4.0);
  text->m_kind = CTemplate::kText;
  text->m_text = "Name";
  text->m_idCode = "N";
  // The values older levels cannot store read back as these.
  text->m_fontSize = 10;
  text->m_lineSpacing = 120;
  doc.AddElement(text, false);
}
