// The drawing document as the shell's document windows use it.
#pragma once

#include <memory>

#include "app/shell/document_port.h"

class SDoc;

namespace pavrino::app {

class SDocDocument : public ShellDocument {
 public:
  // A new drawing: page size, colour and format from the profile.
  SDocDocument();
  ~SDocDocument() override;

  SDoc& Doc() { return *doc_; }

  int PageWidth() const override;
  int PageHeight() const override;
  void SetPageSize(int width, int height) override;
  void SetPageFormat(int format) override;
  bool Load(const std::filesystem::path& path, std::string& error) override;
  bool Save(const std::filesystem::path& path, std::string& error) override;
  bool IsModified() const override;
  void SetModified(bool modified) override;
  bool ReportsOwnErrors() const override { return true; }
  bool GetGuides(GuideLines& out) const override;
  void SetGuides(const GuideLines& guides) override;
  void SetNewName(std::string name) override;

 private:
  std::unique_ptr<SDoc> doc_;
};

// Hands the document's requests (error log) to the shell.
void InstallDocumentServices();
// Pushes the preferences the document reads into its settings.
void ApplyDocumentSettings();

}  // namespace pavrino::app
