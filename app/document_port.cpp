/*
 * Makes the shell's documents through one replaceable factory, and falls back to a page-only
 * document, sized from the profile, that fails every load and save with an error text.
 */
#include "app/document_port.h"

#include "app/profile_port.h"
#include "app/texts.h"

namespace pavrino::app {

namespace {
// A local static, built on first use, so it is ready even for a call made during static
// initialisation.
DocumentFactory& Factory() {
  static DocumentFactory f;
  return f;
}
}  // namespace

void SetDocumentFactory(DocumentFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<ShellDocument> CreateDocument() {
  if (Factory()) return Factory()();
  return std::make_unique<PageOnlyDocument>();
}

PageOnlyDocument::PageOnlyDocument() {
  ProfileStore& p = ProgramProfile();
  height_ = p.GetInt("Preference", "PageH", 85000);
  width_ = p.GetInt("Preference", "PageW", 110000);
  format_ = p.GetInt("Preference", "PageF", 0);
}

bool PageOnlyDocument::Load(const std::filesystem::path&, std::string& error) {
  error = AppText(kStrNoDocumentSupport);
  return false;
}

bool PageOnlyDocument::Save(const std::filesystem::path&, std::string& error) {
  error = AppText(kStrNoDocumentSupport);
  return false;
}

}  // namespace pavrino::app
