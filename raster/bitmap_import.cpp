// Image files and metafiles brought into the drawing: the raster load of an
// image element, metafiles read as vectors (from a file or the clipboard's
// bytes) and the bitmaps inside them.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "formats/file_numbers.h"
#include "formats/metafile.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

namespace fs = std::filesystem;

namespace {

// The whole file; false when it is larger than a metafile the program
// reads (then *tooLarge is set), or cannot be opened or read (then
// *unreadable is set, with the system's error code in *error when it gives
// one).
bool ReadWholeFile(const fs::path& path, std::vector<BYTE>& out, bool* unreadable = nullptr, int* error = nullptr,
                   bool* tooLarge = nullptr)
{
    auto cannot = [&](int code) {
        if (unreadable)
            *unreadable = true;
        if (error)
            *error = code;
        return false;
    };
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return cannot(ec.value());
    if (size > kMaxMetafileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return cannot(errno);
    out.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (static_cast<std::size_t>(in.gcount()) != out.size())
        return cannot(errno);
    return true;
}

bool IsMetafileName(const fs::path& path)
{
    std::string name = path.filename().string();
    if (name.size() < 3)
        return false;
    std::string last = name.substr(name.size() - 3);
    for (char& c : last)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return last == "wmf" || last == "emf";
}

MetafileServices Services()
{
    MetafileServices s;
    s.makeBitmap = [](const std::vector<BYTE>& header, const std::vector<BYTE>& bits, int l, int b, int r, int t) {
        return static_cast<SElem*>(EBitmap::FromDib(header, bits, l, b, r, t));
    };
    return s;
}

// The elements gathered into one plain group (ellipses and circles as
// paths) as they are; the list is emptied.
EPicture* GatherGroup(std::vector<SElem*>& elements)
{
    auto* group = new EPicture(0);
    for (SElem* e : elements) {
        group->AddElement(e, nullptr);
        delete e;
    }
    elements.clear();
    if (group->GetCount() == 0) {
        delete group;
        return nullptr;
    }
    group->RecalcBounds(1);
    return group;
}

// Sizes a plain group of a metafile's elements as the metafile says its
// drawing is (the bounds it gives on its reference device), or within its
// frame.
void SizeAsTheMetafileSays(EPicture& group, const MetafileResult& read)
{
    CRect b;
    group.GetBounds(&b, 0);
    const double bw = std::abs(ElemRight(b) - ElemLeft(b)), bh = std::abs(ElemTop(b) - ElemBottom(b));
    const CRect& f = read.frame;
    const double fw = std::abs(ElemRight(f) - ElemLeft(f)), fh = std::abs(ElemTop(f) - ElemBottom(f));
    double kx = 1.0, ky = 1.0;
    double dw = read.drawingWidth, dh = read.drawingHeight;
    // A size beyond any drawing (a header that gives its reference device
    // absurd dimensions) is none: the frame, when there is one, gives it.
    if (dw > kMaxDocCoordinate || dh > kMaxDocCoordinate) {
        dw = fw;
        dh = fh;
    }
    if (dw > 0 && dh > 0 && bw > 10 && bh > 10) {
        kx = dw / bw;
        ky = dh / bh;
    } else if (bw > 0 && bh > 0 && fw > 0 && fh > 0 && (bw > fw * 1.01 || bh > fh * 1.01)) {
        kx = ky = std::min(fw / bw, fh / bh);
    }
    if (std::fabs(kx - 1.0) > 0.01 || std::fabs(ky - 1.0) > 0.01) {
        const int l = ElemLeft(b), bo = ElemBottom(b);
        group.SetScaledBounds(l, bo, l + static_cast<int>(bw * kx), bo + static_cast<int>(bh * ky), kx, ky, 0);
        group.RecalcBounds(1);
    }
}

// The metafile's elements gathered into one plain group (ellipses and
// circles as paths), at the size the metafile gives its drawing; the list
// is emptied. The elements take that size before they join the group: a
// circle or an ellipse becomes a path there, and a metafile drawn in small
// units (a viewport counted in screen pixels) would otherwise have it
// refitted at that small size, where the fitting's tolerance leaves a
// single curve of it.
EPicture* GatherSizedGroup(MetafileResult& read)
{
    std::vector<SElem*>& elements = read.elements;
    if (elements.empty())
        return nullptr;
    {
        // A group that only lends its sizing to the list's elements: they
        // go back to the list whatever happens (the list owns them).
        struct Lent {
            EPicture group{0};
            ~Lent() { group.RemoveAll(FALSE); }
        } sizing;
        for (SElem* e : elements)
            sizing.group.AdoptElement(e);
        sizing.group.RecalcBounds(1);
        SizeAsTheMetafileSays(sizing.group, read);
    }
    return GatherGroup(elements);
}

}  // namespace

EBitmap* EBitmap::FromDib(const std::vector<BYTE>& header, const std::vector<BYTE>& bits, int left, int bottom,
                          int right, int top)
{
    // A bitmap file in memory: the file header, then the bitmap's own.
    std::vector<BYTE> file(14);
    const std::uint64_t total = 14 + header.size() + bits.size();
    if (total > 0x7FFFFFFF)
        return nullptr;
    auto put32 = [&file](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(total));
    put32(10, static_cast<std::uint32_t>(14 + header.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), bits.begin(), bits.end());
    RasterImage image;
    if (imaging::LoadImage(file.data(), file.size(), image, 0, ColorOrder::BGR) != imaging::CodecError::None)
        return nullptr;
    image.SetResolution(96, 96);
    auto* element = new EBitmap;
    element->m_pImage->m_bitmap = std::move(image);
    if (!element->SetupAfterLoad()) {
        delete element;
        return nullptr;
    }
    element->SetPlacement(ElemRect(std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)));
    return element;
}

int EBitmap::LoadImageFile(const fs::path& path, int targetBitsPerPixel, bool* tooLarge, MetafileResult* metafile,
                           bool* cutShort)
{
    if (tooLarge)
        *tooLarge = false;
    if (cutShort)
        *cutShort = false;
    if (metafile)
        *metafile = MetafileResult{};
    CBitmapRecord& rec = *m_pImage;
    rec.m_bitmap.Free();
    RasterImage image;
    if (IsMetafileName(path)) {
        // The metafile drawn into a picture at screen resolution.
        std::vector<BYTE> bytes;
        bool overCap = false;
        if (!ReadWholeFile(path, bytes, nullptr, nullptr, &overCap)) {
            if (metafile)
                metafile->tooLarge = overCap;
            return 0;
        }
        MetafileResult read = ReadMetafile(bytes.data(), bytes.size(), Services());
        // The picture of the drawing at the size its vectors take (the
        // metafile's own), so that both answers to the import's question
        // give the same size.
        EPicture* group = read.kind == MetafileResult::Kind::none ? nullptr : GatherSizedGroup(read);
        for (SElem* e : read.elements)
            delete e;
        read.elements.clear();
        if (metafile)
            *metafile = std::move(read);
        if (!group)
            return 0;
        SDoc scratch;
        group->Select(1);
        scratch.AppendElement(group);
        const CRect b = scratch.GetListBounds(scratch.m_elements, true, true);
        const int l = ElemLeft(b), bo = ElemBottom(b), r = ElemRight(b), t = ElemTop(b);
        const int dpi = 96;
        const long long w = std::max(1LL, (static_cast<long long>(r) - l) * dpi / 10000);
        const long long h = std::max(1LL, (static_cast<long long>(t) - bo) * dpi / 10000);
        if (w > 20000 || h > 20000) {
            // A drawing of several metres: too large a picture, not a bad file.
            if (tooLarge)
                *tooLarge = true;
            return 0;
        }
        if (!image.Create(static_cast<int>(w), static_cast<int>(h), 24))
            return 0;
        image.Fill(0xFFFFFF);
        image.SetResolution(dpi, dpi);
        if (!RenderSelectionBitmap(scratch, nullptr, &image, l, bo, r, t, 0, 0))
            return 0;
    } else {
        imaging::ImageFileInfo info;
        imaging::CodecError read = imaging::ReadImageInfo(path, info);
        if (read == imaging::CodecError::None) {
            int bpp = 0;
            if (targetBitsPerPixel > 0)
                bpp = std::min(targetBitsPerPixel, info.bitsPerPixel);
            read = imaging::LoadImage(path, image, bpp == info.bitsPerPixel ? 0 : bpp, ColorOrder::BGR, cutShort);
        }
        if (read != imaging::CodecError::None) {
            if (tooLarge)
                *tooLarge = read == imaging::CodecError::TooLarge;
            return 0;
        }
    }
    rec.m_commentFile.Empty();
    rec.m_bitmap = std::move(image);
    rec.m_created = CTime::GetCurrentTime();
    rec.m_title = CStringFromPath(path.filename());
    SetupAfterLoad();
    rec.m_title = CStringFromPath(path.filename());
    return 1;
}

int EBitmap::ImportMetafile(SDoc& doc, const fs::path& path, MetafileResult* report)
{
    std::vector<BYTE> bytes;
    bool unreadable = false, overCap = false;
    int error = 0;
    if (!ReadWholeFile(path, bytes, &unreadable, &error, &overCap)) {
        if (report) {
            *report = MetafileResult{};
            report->unreadable = unreadable;
            report->openError = error;
            report->tooLarge = overCap;
        }
        return 0;
    }
    MetafileResult read = ReadMetafile(bytes.data(), bytes.size(), Services());
    EPicture* group = GatherSizedGroup(read);
    int count = 0;
    if (group) {
        count = group->GetCount();
        group->m_sourceName = CStringFromPath(path);
        doc.AddElement(group, true);
    }
    if (report) {
        read.elements.clear();
        *report = std::move(read);
    }
    return count;
}

int EBitmap::PasteMetafile(SDoc& doc, const std::vector<BYTE>& bytes, MetafileResult* report)
{
    MetafileResult read = ReadMetafile(bytes.data(), bytes.size(), Services());
    // At the size the metafile gives its drawing, as the file import has it.
    EPicture* group = GatherSizedGroup(read);
    int count = 0;
    if (group) {
        count = group->GetCount();
        doc.AddElement(group, true);
    }
    if (report) {
        read.elements.clear();
        *report = std::move(read);
    }
    return count;
}
