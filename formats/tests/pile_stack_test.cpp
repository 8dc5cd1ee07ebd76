// The interpreter's stack and dictionary primitives, its general stack,
// logic, array and string operators, the token tests and the arithmetic.

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/postscript/pile.h"
#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pile_stack_test {

namespace {

// A pile whose stack holds the tokens (pushed as operands).
void Load(CPile& p, const std::string& text)
{
    // Push is called directly instead of running the tokens through a dialect, so operator names,
    // booleans and plain words all land on the stack as operand text.
    for (const std::string& t : Tokens(text))
        p.Push(t);
}

int CountLog(const CPile& p, const std::string& text)
{
    // Only entries equal to the whole text count, so rewording a logged message makes the tests
    // that count it fail.
    return static_cast<int>(std::count(p.ErrorLog.begin(), p.ErrorLog.end(), text));
}

}  // namespace

TEST(PsStack, PushTrimsAndPopReportsBelowTheBottom)
{
    CPile p;
    // StackTop is the index of the top operand: 0 means one operand and -1 an empty stack. A text
    // that is blank after trimming is refused and leaves the index where it was.
    EXPECT_TRUE(p.Push("  12 \t"));
    EXPECT_EQ(p.Top(), "12");
    EXPECT_FALSE(p.Push("   "));
    EXPECT_EQ(p.StackTop, 0);
    EXPECT_TRUE(p.Pop());
    EXPECT_FALSE(p.Pop());
    EXPECT_EQ(p.StackTop, -1);
    EXPECT_EQ(CountLog(p, "Pop erreur Top < =-1"), 1);

    // An unknown variable pushes nothing, whereas "$fst" and "$ctm" have values in a new pile
    // without any setup here.
    p.PushVar("never-set");
    EXPECT_EQ(p.StackTop, -1);
    p.PushVar("$fst");
    p.PushVar("$ctm");
    EXPECT_EQ(StackText(p), "128 | [1 0.0 0.0 1 0 0]");
    // StoreTop takes the operand off as it stores it, so of the two pushed above only "128"
    // remains.
    p.StoreTop("kept");
    EXPECT_EQ(p.GetVar("kept"), "[1 0.0 0.0 1 0 0]");
    EXPECT_EQ(p.StackTop, 0);
}

TEST(PsStack, TokenKindsByTheirText)
{
    // A number needs no digit: a lone sign or point passes, and so does an exponent mark with
    // nothing after it. A leading plus, a doubled sign or a second point does not.
    const char* numbers[] = {"1e5", "1e", "1e-5", "-3.25", "12", "-7", "-", "."};
    for (const char* t : numbers)
        EXPECT_TRUE(CPile::IsNumber(t)) << t;
    const char* others[] = {"e5", "1.2.3", "--1", "+1", "", "abc", "(1)"};
    for (const char* t : others)
        EXPECT_FALSE(CPile::IsNumber(t)) << t;
    EXPECT_TRUE(CPile::IsInteger("-"));
    EXPECT_TRUE(CPile::IsInteger(" 42\r\n"));
    EXPECT_FALSE(CPile::IsInteger("1e"));
    EXPECT_TRUE(CPile::IsExponentReal("1e"));
    EXPECT_TRUE(CPile::IsString("  (a b)"));
    EXPECT_TRUE(CPile::IsArray(" [1 [2]] "));
    EXPECT_FALSE(CPile::IsString("true"));

    // One string token with a blank, one array holding an array, a boolean.
    const std::vector<std::string> t = Tokens("(a b) [1 [2 3]] true");
    ASSERT_EQ(t.size(), 3u);
    CPile p;
    p.Push(t[2]);
    EXPECT_TRUE(p.OpType());
    EXPECT_EQ(p.Top(), "/booleantype");
}

TEST(PsStack, StackOperatorsAndTheirShortStacks)
{
    // The returned flag and the stack are checked separately because true does not mean that the
    // stack changed: a copy count that is no integer returns true and stays in place. Index counts
    // down from the top starting at 0, so 2 over "a b c" fetches a. On integers, or and and work
    // bitwise: 3 or 4 is 7, 6 and 3 is 2. Cvi cuts towards zero, turning -2.7 into -2.
    struct Case {
        const char* before;
        bool (CPile::*op)();
        bool result;
        const char* after;
    } cases[] = {
        {"a", &CPile::OpExch, false, "a"},
        {"a b", &CPile::OpExch, true, "b | a"},
        {"", &CPile::OpDup, false, ""},
        {"a", &CPile::OpDup, true, "a | a"},
        {"a b 2", &CPile::OpCopy, true, "a | b | a | b"},
        {"a b x", &CPile::OpCopy, true, "a | b | x"},   // not an integer: left alone
        {"a b 0", &CPile::OpCopy, true, "a | b | 0"},   // below 1: n stays
        {"a b 5", &CPile::OpCopy, false, "a | b | 5"},  // more than there is: the stack is kept
        {"a b c 2", &CPile::OpIndex, true, "a | b | c | a"},
        {"a b c 7", &CPile::OpIndex, false, "a | b | c"},  // too deep: n is popped
        {"a b c -1", &CPile::OpIndex, false, "a | b | c | -1"},
        {"3 4", &CPile::OpOr, true, "7"},
        {"true 4", &CPile::OpOr, true, "true"},
        {"false false", &CPile::OpOr, true, "false"},
        {"6 3", &CPile::OpAnd, true, "2"},
        {"true false", &CPile::OpAnd, true, "false"},
        {"2.0 2", &CPile::OpEq, true, "true"},
        {"(a) (b)", &CPile::OpEq, true, "false"},
        {"2.0 2", &CPile::OpNe, true, "true"},
        {"-2.7", &CPile::OpCvi, true, "-2"},
        {"name", &CPile::OpCvi, true, "name"},
        {"true", &CPile::OpNot, true, "false"},
        {"0", &CPile::OpNot, true, "1"},
        {"", &CPile::OpNot, false, ""},
        {"1 2 3 [null null null]", &CPile::OpAstore, true, "[ 1 2 3]"},
        {"[1 2]", &CPile::OpAload, true, "1 | 2 | [1 2]"},
        {"x 5", &CPile::OpDef, true, ""},
        {"[1]", &CPile::OpType, true, "/arraytype"},
        {"(s)", &CPile::OpType, true, "/stringtype"},
        {"3", &CPile::OpType, true, "/integertype"},
        {"3.5", &CPile::OpType, true, "/realtype"},
        {"name", &CPile::OpType, false, "name"},
        {"9 3", &CPile::OpDiv, true, "3.000000"},
        {"9 0", &CPile::OpDiv, true, "0.000000"},  // a zero divisor gives 0
        {"16", &CPile::OpSqrt, true, "4.000000"},
        {"-4", &CPile::OpSqrt, true, "0.000000"},
    };
    for (const Case& c : cases) {
        // A new pile for each case keeps operands and definitions of one row from reaching the
        // next.
        CPile p;
        Load(p, c.before);
        EXPECT_EQ((p.*c.op)(), c.result) << c.before;
        EXPECT_EQ(StackText(p), c.after) << c.before;
    }
    CPile p;
    // The table can only show that def empties the stack; loading the name again proves that the
    // value was stored under it.
    Load(p, "x 5");
    p.OpDef();
    Load(p, "x");
    EXPECT_TRUE(p.OpLoad());
    EXPECT_EQ(StackText(p), "5");
}

TEST(PsStack, ArraysAndStringsAreTakenApart)
{
    // The flag tells whether the text was a closed array, not whether anything was pushed: "[]"
    // succeeds with nothing to push. Only the outer level is opened, so a nested array stays one
    // operand.
    struct Case {
        const char* array;
        bool result;
        const char* pushed;
    } cases[] = {
        {"[1 2 3]", true, "1 | 2 | 3"},
        {"[(a b) 4]", true, "(a b) | 4"},
        {"[[1 2] 3]", true, "[1 2] | 3"},
        {"[]", true, ""},
        {"[", false, ""},
        {"x", false, ""},
    };
    for (const Case& c : cases) {
        CPile p;
        EXPECT_EQ(p.PushElemArray(c.array), c.result) << c.array;
        EXPECT_EQ(StackText(p), c.pushed) << c.array;
    }
    CPile p;
    // LireString uses the position both as input and output. An unclosed string gives a single
    // blank and does not move it; a closed one moves it just past the matching parenthesis, here
    // to 7, the index of the d.
    std::size_t at = 0;
    EXPECT_EQ(p.LireString("(ab", at), " ");
    EXPECT_EQ(at, 0u);
    at = 0;
    EXPECT_EQ(p.LireString("(a(b)c)d", at), "(a(b)c)");
    EXPECT_EQ(at, 7u);
    EXPECT_EQ(p.CountElemArray("[]"), 1);
    EXPECT_EQ(p.CountElemArray("[null null null]"), 3);

    PsMatrix m;
    EXPECT_TRUE(p.ReadMatrix("[1 0 0 1 10 20]", m));
    EXPECT_EQ(m, (PsMatrix{1, 0, 0, 1, 10, 20}));
    // An array without six elements still counts as read and resets the matrix to its default, so
    // the values read above do not survive.
    EXPECT_TRUE(p.ReadMatrix("[1 2 3]", m));
    EXPECT_EQ(m, PsMatrix{});
    // The interpreter's own matrix text reads back.
    EXPECT_TRUE(p.ReadMatrix(CPile::FormatMatrix(PsMatrix{2, 0.5, -1, 3, 4, -5}), m));
    EXPECT_EQ(m, (PsMatrix{2, 0.5, -1, 3, 4, -5}));
    // The nines differ from both the default and the matrices read before, so a write by the
    // refused call would show.
    m = PsMatrix{9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(p.ReadMatrix("12", m));
    EXPECT_EQ(m.a, 9);  // untouched
}

TEST(PsStack, ArithmeticKeepsIntegersWhole)
{
    // There is no result column: refused operands show by staying on the stack. Halves round
    // upwards, so 2.5 gives 3 and -2.5 gives -2. Numbers compare by value, strings by their text,
    // which puts "(10)" before "(2)". Roll reduces its amount by the count: 1000000001 modulo 3 is
    // 2, and turning three operands by 2 equals turning them by -1.
    struct Case {
        const char* before;
        bool (CPile::*op)();
        const char* after;
    } cases[] = {
        {"2 3", &CPile::OpAdd, "5"},
        {"2 0.5", &CPile::OpAdd, "2.500000"},
        {"1e3 2", &CPile::OpAdd, "1002.000000"},
        {"10 4", &CPile::OpSub, "6"},
        {"2.5 2", &CPile::OpMul, "5.000000"},
        {"2147483647 1", &CPile::OpAdd, "2147483648.000000"},  // beyond 32 bits: a real
        {"2 (s)", &CPile::OpAdd, "2 | (s)"},
        {"-3.5", &CPile::OpNeg, "3.5"},
        {"7", &CPile::OpNeg, "-7"},
        {"0", &CPile::OpNeg, "-0"},
        {"2.5", &CPile::OpRound, "3"},
        {"-2.5", &CPile::OpRound, "-2"},
        {"2.4999", &CPile::OpRound, "2"},
        {"-0.5", &CPile::OpFloor, "-1"},
        {"3.9", &CPile::OpFloor, "3"},
        {"2 10", &CPile::OpLe, "true"},
        {"(10) (2)", &CPile::OpLe, "true"},
        {"abc abd", &CPile::OpLe, "abc | abd"},  // names: nothing popped
        {"abc abd", &CPile::OpLt, "true"},
        {"5 3", &CPile::OpGt, "true"},
        {"x", &CPile::OpGe, "x"},
        {"x", &CPile::OpLt, "x"},
        {"a b c 3 1", &CPile::OpRoll, "c | a | b"},
        {"a b c 3 -1", &CPile::OpRoll, "b | c | a"},
        {"a b c 3 1000000001", &CPile::OpRoll, "b | c | a"},
        {"a b 3 1", &CPile::OpRoll, "a | b | 3 | 1"},
        {"a b 0 5", &CPile::OpRoll, "a | b"},  // a count of 0 rolls nothing
        {"a b -2 1", &CPile::OpRoll, "a | b"},
        {"0", &CPile::OpArray, "[]"},
        {"1", &CPile::OpArray, "[null]"},
        {"3", &CPile::OpArray, "[null null null]"},
    };
    for (const Case& c : cases) {
        CPile p;
        Load(p, c.before);
        (p.*c.op)();
        EXPECT_EQ(StackText(p), c.after) << c.before;
    }
    CPile p;
    // The loop above ignores the return value, so the false and the log entry of a refused
    // addition are checked here.
    Load(p, "2 (s)");
    EXPECT_FALSE(p.OpAdd());
    EXPECT_EQ(CountLog(p, "Add erreur pas 2 nombre entier ou reel < =-1"), 1);
}

TEST(PsStack, NumbersOutOfRangeAreRefused)
{
    CPile p;
    // 1e15 is still accepted and 1e16 is not. A refused token pushes nothing and raises the
    // counter, while the tokens after it run normally.
    RunTokens(p, Dialect::corel, "1e999 12 1e15 1e16");
    EXPECT_EQ(StackText(p), "12 | 1e15");
    EXPECT_EQ(p.RefusedNumbers(), 2);
    // The multiplication itself succeeds although 1e28 is out of range: 0 takes the product's
    // place, and the refusal adds to the two already counted on this pile.
    RunTokens(p, Dialect::corel, "1e14 1e14");
    EXPECT_TRUE(p.OpMul());
    EXPECT_EQ(p.Top(), "0.000000");  // a product beyond the range
    EXPECT_EQ(p.RefusedNumbers(), 3);
    // A decimal comma reads as a point in every dialect.
    for (Dialect d : {Dialect::corel, Dialect::variant, Dialect::flash, Dialect::illustrator}) {
        CPile q;
        RunTokens(q, d, "12,5");
        EXPECT_EQ(StackText(q), "12.5");
    }
}

TEST(PsStack, BoundsStopTheRun)
{
    CPile p;
    // The requested array would need over two thousand million "null" entries, so the limit has to
    // stop the operator before it builds that text.
    Load(p, "2147483647");
    EXPECT_THROW(p.OpArray(), PsLimitReached);

    CPile q;
    q.Limits.maxStack = 5;
    Load(q, "1 2 3 4 5");
    // A full stack of exactly maxStack operands is allowed. The sixth push throws before storing
    // anything, which is why the depth is still 5 afterwards.
    EXPECT_THROW(q.Push("6"), PsLimitReached);
    EXPECT_EQ(q.Depth(), 5);

    CPile r;
    r.Limits.maxStack = 5;
    // Four operands fit within the limit, but copying three of them would need six places once the
    // count is gone.
    Load(r, "a b c 3");
    EXPECT_THROW(r.OpCopy(), PsLimitReached);

    CPile s;
    s.Limits.maxDictionary = 10;
    EXPECT_THROW(
        {
            for (int i = 0; i < 20; ++i) {
                // The keys all differ so that each definition adds an entry instead of replacing
                // one. The test does not fix the round in which the limit is met, only that twenty
                // new keys exceed a limit of ten.
                s.Push("k" + std::to_string(i));
                s.Push("1");
                s.OpDef();
            }
        },
        PsLimitReached);
}

}  // namespace pile_stack_test
