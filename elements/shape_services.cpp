// The installed services of the shape elements (null until installed).
#include "elements/services.h"

namespace {
// Holds one process-wide pointer for each service, with a getter and a setter, so that element
// code can reach a service without knowing who provides it; a getter gives null until something is
// installed, and callers such as ECircle::SendToCutter test for that.
ElemCutService* g_cutService = nullptr;
ElemDocument* g_activeDocument = nullptr;
ElemTextService* g_textService = nullptr;
ElemPathOps* g_pathOps = nullptr;
ElemPictureService* g_pictureService = nullptr;
}  // namespace

ElemCutService* GetElemCutService() { return g_cutService; }
// Only stores the pointer: the previous service is not deleted, and the installer must keep the
// new one alive while it is set.
void SetElemCutService(ElemCutService* service) { g_cutService = service; }
ElemDocument* GetActiveElemDocument() { return g_activeDocument; }
void SetActiveElemDocument(ElemDocument* document) { g_activeDocument = document; }
ElemTextService* GetElemTextService() { return g_textService; }
void SetElemTextService(ElemTextService* service) { g_textService = service; }
ElemPathOps* GetElemPathOps() { return g_pathOps; }
void SetElemPathOps(ElemPathOps* ops) { g_pathOps = ops; }
ElemPictureService* GetElemPictureService() { return g_pictureService; }
void SetElemPictureService(ElemPictureService* service) { g_pictureService = service; }

namespace {
ElemTemplateDialogs* g_templateDialogs = nullptr;
}  // namespace

ElemTemplateDialogs* GetElemTemplateDialogs() { return g_templateDialogs; }
void SetElemTemplateDialogs(ElemTemplateDialogs* dialogs) { g_templateDialogs = dialogs; }
