/*
 * Checks the block stream classes against bytes laid out by hand and against each other, all in
 * memory. A block is a three-byte mark, a four-byte level, a four-byte length and a body; a FIN
 * mark where a block could start makes NextBlock return false. Readers therefore loop on NextBlock
 * and consume each body before calling it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color/block_io.h"
#include "platform/exceptions.h"
#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace block_io_test {

namespace {

std::vector<BYTE> Bytes(std::initializer_list<int> values)
{
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

// Copies the int as it lies in memory, so the expected bytes follow the machine's byte order and
// assume a four-byte int.
void AppendInt(std::vector<BYTE>& b, int v)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    b.insert(b.end(), p, p + 4);
}

void AppendText(std::vector<BYTE>& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

TEST(BlockIo, WriterLaysOutMarksLevelAndZeroLength)
{
    CMemFile f;
    BlockWriter w(&f);
    w.BeginBlock(107);
    w.Int(-2);
    w.EndBlock();
    std::vector<BYTE> expected;
    AppendText(expected, "DEB");
    AppendInt(expected, 107);
    // The length stays 0 although the body holds the four bytes of -2, so it does not tell a
    // reader how far to skip.
    AppendInt(expected, 0);
    AppendInt(expected, -2);
    AppendText(expected, "FIN");
    EXPECT_EQ(f.Data(), expected);
}

TEST(BlockIo, ReaderSkipsBlocksOfOtherLevelsByTheirLength)
{
    std::vector<BYTE> data;
    AppendText(data, "XYZ");  // any mark but FIN opens a block
    AppendInt(data, 55);
    AppendInt(data, 5);
    data.insert(data.end(), {1, 2, 3, 4, 5});
    AppendText(data, "FIN");
    CMemFile f(data);
    BlockReader r(&f);
    ASSERT_TRUE(r.NextBlock());
    EXPECT_EQ(r.Level(), 55);
    EXPECT_EQ(r.Length(), 5);
    r.SkipBlockBody();
    EXPECT_EQ(r.LastCount(), 5);
    EXPECT_FALSE(r.NextBlock());
    // The count now covers the FIN mark alone, whose three bytes are consumed, leaving the
    // position at the end of the data.
    EXPECT_EQ(r.LastCount(), 3);
    EXPECT_EQ(f.GetPosition(), data.size());
}

TEST(BlockIo, BadStreamsFailWithTheArchiveException)
{
    struct Case {
        const char* what;
        std::vector<BYTE> data;
    } cases[] = {
        {"empty", {}},
        {"mark cut", Bytes({'D', 'E'})},
        {"level cut", Bytes({'D', 'E', 'B', 1, 0})},
        {"length beyond the end", [] {
             std::vector<BYTE> d;
             AppendText(d, "DEB");
             AppendInt(d, 3);
             AppendInt(d, 1000);
             AppendText(d, "FIN");
             return d;
         }()},
        {"negative length", [] {
             std::vector<BYTE> d;
             AppendText(d, "DEB");
             AppendInt(d, 3);
             AppendInt(d, -1);
             AppendText(d, "FIN");
             return d;
         }()},
        {"no end mark", [] {
             std::vector<BYTE> d;
             AppendText(d, "DEB");
             AppendInt(d, 3);
             // The empty body is skipped without trouble; the failure comes from the following
             // NextBlock, which finds no bytes for a mark.
             AppendInt(d, 0);
             return d;
         }()},
    };
    for (const Case& c : cases) {
        CMemFile f(c.data);
        BlockReader r(&f);
        try {
            while (r.NextBlock()) r.SkipBlockBody();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << c.what;
        }
    }
}

TEST(BlockIo, ScalarsRoundTrip)
{
    CMemFile f;
    BlockWriter w(&f);
    w.Int(-123456);
    w.Float(2.5f);
    // A third has no exact binary form, so a double narrowed to float on the way would show up
    // here, unlike 2.5.
    w.Double(-1.0 / 3.0);
    f.SeekToBegin();
    BlockReader r(&f);
    EXPECT_EQ(r.Int(), -123456);
    EXPECT_FLOAT_EQ(r.Float(), 2.5f);
    EXPECT_DOUBLE_EQ(r.Double(), -1.0 / 3.0);
    EXPECT_EQ(r.Remaining(), 0u);
    // All 4 + 4 + 8 bytes have been consumed, so one more read must throw instead of returning a
    // value.
    EXPECT_THROW(r.Int(), CArchiveException);
}

}  // namespace

}  // namespace block_io_test
