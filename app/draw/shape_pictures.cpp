/*
 * Lets the shapes work with image and group elements through a general interface, by casting the
 * element to its real type and passing the call on. Calls on an existing element go through
 * AsBitmap() or AsPicture() first, so null or an element of another kind gives a neutral answer
 * such as FALSE, 0 or an empty title. One instance serves the whole program and is handed over by
 * InstallShapePictureService().
 */
#include "app/draw/shape_pictures.h"

#include "elements/services.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

namespace pavrino::app {
namespace {

EBitmap* AsBitmap(SElem* e) { return e && e->IsBitmap() ? static_cast<EBitmap*>(e) : nullptr; }
EPicture* AsPicture(SElem* e) { return e && e->IsPicture() ? static_cast<EPicture*>(e) : nullptr; }

class RasterPictureService : public ElemPictureService {
 public:
  BOOL ContainsShadow(SElem* picture) override {
    EPicture* p = AsPicture(picture);
    return p ? p->ContainsShadow() : FALSE;
  }
  int GetCount(SElem* picture) override {
    EPicture* p = AsPicture(picture);
    return p ? p->GetCount() : 0;
  }
  void SetGradient(SElem* picture, const SGradient* gradient) override {
    if (EPicture* p = AsPicture(picture)) p->SetGradient(gradient);
  }
  void SetGradientRect(SElem* picture, const CRect& rect) override {
    if (EPicture* p = AsPicture(picture)) p->SetGradientRect(rect);
  }
  CString BitmapTitle(SElem* bitmap) override {
    EBitmap* b = AsBitmap(bitmap);
    return b && b->m_pImage ? b->m_pImage->m_title : CString();
  }
  int BitmapBitsPerPixel(SElem* bitmap) override {
    EBitmap* b = AsBitmap(bitmap);
    return b && b->m_pImage ? b->m_pImage->m_bitmap.BitsPerPixel() : 0;
  }
  CSize BitmapResolution(SElem* bitmap) override {
    EBitmap* b = AsBitmap(bitmap);
    if (!b || !b->m_pImage) return CSize(0, 0);
    const RasterImage& img = b->m_pImage->m_bitmap;
    return CSize(img.XResolution(), img.YResolution());
  }
  SElem* MakeBitmap(const RasterImage& image, ElemView*) override {
    if (!image.IsAllocated()) return nullptr;
    auto* b = new EBitmap;
    b->m_pImage->m_bitmap = image;
    // The copied image is tested before the setup runs on it. If either fails, the new element is
    // deleted here and the caller gets null, so the result has to be checked.
    if (!b->m_pImage->m_bitmap.IsAllocated() || !b->SetupAfterLoad()) {
      delete b;
      return nullptr;
    }
    return b;
  }
  void SetPlacement(SElem* bitmap, const CRect& rect) override {
    if (EBitmap* b = AsBitmap(bitmap)) b->SetPlacement(rect);
  }
};

}  // namespace

ElemPictureService* ShapePictureService() {
  static RasterPictureService service;
  return &service;
}

void InstallShapePictureService() { SetElemPictureService(ShapePictureService()); }

}  // namespace pavrino::app
