// What the application shell needs of a document: its page, loading and
// saving by path, and the modified state. The document takes its own
// commands (Save, Save As, Close and whatever it adds) as a command target.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/command_router.h"

namespace pavrino::app {

class ShellDocument : public CommandTarget {
 public:
  ~ShellDocument() override = default;

  // Page size in document units (10000 per inch).
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual void SetPageSize(int width, int height) = 0;
  virtual void SetPageFormat(int format) = 0;

  // Reads a drawing; on failure the document is unchanged and error says why (UTF-8).
  virtual bool Load(const std::filesystem::path& path, std::string& error) = 0;
  // Writes the drawing; a failed save leaves any existing file as it was.
  virtual bool Save(const std::filesystem::path& path, std::string& error) = 0;

  virtual bool IsModified() const = 0;
  virtual void SetModified(bool modified) = 0;

  const std::filesystem::path& Path() const { return path_; }
  void SetPath(std::filesystem::path p) { path_ = std::move(p); }

 private:
  std::filesystem::path path_;
};

// Makes the documents of File New and File Open.
using DocumentFactory = std::function<std::unique_ptr<ShellDocument>()>;
void SetDocumentFactory(DocumentFactory factory);
std::unique_ptr<ShellDocument> CreateDocument();

// A document that only has its page: what the shell uses while no drawing
// document is registered. It reads the page of a new document from the
// profile and refuses to read or write drawings.
class PageOnlyDocument : public ShellDocument {
 public:
  PageOnlyDocument();
  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  void SetPageSize(int w, int h) override { width_ = w, height_ = h; }
  void SetPageFormat(int f) override { format_ = f; }
  bool Load(const std::filesystem::path& path, std::string& error) override;
  bool Save(const std::filesystem::path& path, std::string& error) override;
  bool IsModified() const override { return modified_; }
  void SetModified(bool m) override { modified_ = m; }

 private:
  int width_, height_, format_;
  bool modified_ = false;
};

}  // namespace pavrino::app
