#pragma once
// Helpers shared by the record tests of gradients, elements and paths:
// hand-made archive bytes, and storing or loading one record at a format level.

#include <cstring>
#include <vector>

#include "color/format_level.h"
#include "platform/archive.h"
#include "platform/file.h"

// Little-endian bytes built field by field. Self is the test's own builder,
// which adds the fields of its records and keeps chaining its own type.
template <class Self>
struct RecordBytes {
    std::vector<BYTE> b;
    template <class T>
    Self& Put(T v)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(&v);
        b.insert(b.end(), p, p + sizeof(T));
        return static_cast<Self&>(*this);
    }
    Self& Text(const char* s)
    {
        b.insert(b.end(), s, s + std::strlen(s));
        return static_cast<Self&>(*this);
    }
    Self& Append(const std::vector<BYTE>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return static_cast<Self&>(*this);
    }
};

// The bytes obj.Serialize writes with g_formatLevel at level; the level goes
// back to 107 afterwards.
template <class Record>
std::vector<BYTE> StoreAtLevel(Record& obj, int level)
{
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        obj.Serialize(ar);
        ar.Close();
    }
    g_formatLevel = 107;
    return f.Data();
}

// Reads one record as the document does: the archive hands the record's
// schema once. left, when given, receives the bytes the record left unread.
template <class Record>
void LoadWithSchema(Record& obj, const std::vector<BYTE>& bytes, UINT schema, size_t* left = nullptr)
{
    CArchive ar(bytes.data(), bytes.size());
    ar.SetObjectSchema(schema);
    obj.Serialize(ar);
    if (left) *left = static_cast<size_t>(ar.BytesRemaining());
}
