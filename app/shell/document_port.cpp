/*
 * Makes documents through a replaceable factory, and makes an SDocDocument while that factory is
 * empty.
 */
#include "app/shell/document_port.h"

#include "app/shell/sdoc_document.h"

namespace pavrino::app {

namespace {
DocumentFactory& Factory() {
  // Built on first use, so a factory can be set even during static initialisation.
  static DocumentFactory f;
  return f;
}
}  // namespace

void SetDocumentFactory(DocumentFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<ShellDocument> CreateDocument() {
  if (Factory()) return Factory()();
  return std::make_unique<SDocDocument>();
}

}  // namespace pavrino::app
