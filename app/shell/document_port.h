// What the application shell needs of a document: its page, loading and
// saving by path, and the modified state. The document takes its own
// commands (Save, Save As, Close and whatever it adds) as a command target.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/command_router.h"
#include "app/shell/guides.h"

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
  // True when Load and Save show their own messages (the shell then does not).
  virtual bool ReportsOwnErrors() const { return false; }

  // Guide lines kept in the drawing's window block: read after loading,
  // written before saving.
  virtual bool GetGuides(GuideLines& /*out*/) const { return false; }
  virtual void SetGuides(const GuideLines& /*guides*/) {}

  const std::filesystem::path& Path() const { return path_; }
  void SetPath(std::filesystem::path p) { path_ = std::move(p); }
  // The name of a drawing without a file, given when File New makes it
  // ("Pav1", "Pav2", ...; UTF-8); empty for none.
  const std::string& NewName() const { return newName_; }
  virtual void SetNewName(std::string name) { newName_ = std::move(name); }

 private:
  std::filesystem::path path_;
  std::string newName_;
};

// Makes the documents of File New and File Open.
using DocumentFactory = std::function<std::unique_ptr<ShellDocument>()>;
void SetDocumentFactory(DocumentFactory factory);
std::unique_ptr<ShellDocument> CreateDocument();

}  // namespace pavrino::app
