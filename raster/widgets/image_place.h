#pragma once
// Bringing images into a drawing and out of it from the main window's
// commands: the insert-image dialog, image files, PNG export.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "platform/cstring.h"

class CDlgInsertImage;
class EBitmap;
class QWidget;
class SDoc;

// Runs the insert-image dialog (runner: exec by default) and adds its image
// to the drawing as a new, selected element, with an undo step. The new
// element, or null when the dialog was cancelled or held no image.
EBitmap* InsertImageIntoDocument(SDoc& doc, QWidget* parent,
                                 const std::function<int(CDlgInsertImage&)>& runner = nullptr);

// Adds an image file to the drawing as a new, selected element with an undo
// step; null with the reason in *error.
EBitmap* ImportImageFile(SDoc& doc, const std::filesystem::path& path, CString* error);

// The first selected image of the drawing, or null.
EBitmap* FirstSelectedImage(SDoc& doc);

// Writes the image as a PNG file (24 bits; other depths through a copy).
// False with the reason in *error.
bool ExportImagePng(EBitmap& image, const std::filesystem::path& path, CString* error);
