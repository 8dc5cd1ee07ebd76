// The interpreter object, its stack and dictionary primitives, the general
// stack, dictionary, logic, array and string operators, the token tests and
// the arithmetic and comparison operators.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/postscript/ps_numbers.h"
#include "geometry/scalcul.h"

namespace {

constexpr std::size_t kMaxErrorLog = 1000;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeading(std::string_view s)
{
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    return s;
}

bool AllDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const char* PsLimitName(PsLimit limit)
{
    switch (limit) {
    case PsLimit::stack:
        return "operand stack";
    case PsLimit::token:
        return "token length";
    case PsLimit::nesting:
        return "nesting depth";
    case PsLimit::array:
        return "array size";
    case PsLimit::gsave:
        return "saved graphics states";
    case PsLimit::path:
        return "path size";
    case PsLimit::fountain:
        return "fountain steps";
    case PsLimit::elements:
        return "element count";
    case PsLimit::dictionary:
        return "dictionary size";
    case PsLimit::crossings:
        return "outlines that cross too many times where a clip cuts them";
    }
    return "limit";
}

// ---------------------------------------------------------------------------
// Construction

CPile::CPile()
{
    Variables["$ctm"] = "[1 0.0 0.0 1 0 0]";
    Variables["$SDF"] = "false";
    Variables["$sdf"] = "false";
    Variables["$fst"] = "128";
    Variables["$fil"] = "0";
    Variables["$o"] = "0";
    Variables["$ffpnt"] = "true";
    // The working graphics state starts as the interpreter does, so that a
    // grestore before any gsave restores the initial values.
    GState.m_matrix = Ctm;
    GState.m_fillColor = FillColor;
    GState.m_strokeColor = StrokeColor;
    GState.m_color = LastColor;
    GState.m_lineWidth = LineWidth;
}

CPile::~CPile()
{
    CurrentGroup = nullptr;
    GroupStack.clear();
}

// ---------------------------------------------------------------------------
// Primitives

void CPile::ReportError(std::string_view)
{
    ++m_reportCount;  // the texts are dropped: nothing reaches the user from here
}

void CPile::Log(std::string_view text)
{
    if (ErrorLog.size() < kMaxErrorLog)
        ErrorLog.emplace_back(text);
}

bool CPile::Need(int n, std::string_view report)
{
    if (Depth() >= n)
        return true;
    ReportError(report);
    return false;
}

bool CPile::Push(std::string_view text)
{
    const std::string_view t = Trim(text);
    if (t.empty())
        return false;
    if (Depth() >= Limits.maxStack)
        throw PsLimitReached{PsLimit::stack};
    OperandStack.emplace_back(t);
    ++StackTop;
    return true;
}

bool CPile::Pop()
{
    if (StackTop <= -1) {
        ReportError("Pop erreur Top <=-1 \n");
        Log("Pop erreur Top < =-1");
        return false;
    }
    OperandStack.pop_back();
    --StackTop;
    return true;
}

void CPile::PopTimes(int n)
{
    for (int i = 0; i < n && StackTop >= 0; ++i) {
        OperandStack.pop_back();
        --StackTop;
    }
}

void CPile::SetTop(std::string text)
{
    if (StackTop >= 0)
        OperandStack.back() = std::move(text);
}

bool CPile::PushVar(const std::string& name)
{
    auto it = Variables.find(name);
    if (it != Variables.end()) {
        const std::string value = it->second;  // Push may grow the stack, not the map
        Push(value);
    } else {
        ReportError("Error PushVar La chaine n'existe pas\n");
    }
    return true;
}

void CPile::SetVar(const std::string& name, const std::string& value)
{
    auto it = Variables.find(name);
    if (it != Variables.end()) {
        it->second = value;
        return;
    }
    if (Variables.size() >= Limits.maxDictionary)
        throw PsLimitReached{PsLimit::dictionary};
    Variables.emplace(name, value);
}

std::string CPile::GetVar(const std::string& name) const
{
    auto it = Variables.find(name);
    return it == Variables.end() ? std::string() : it->second;
}

bool CPile::StoreTop(const std::string& name)
{
    if (StackTop < 0)
        return true;
    SetVar(name, Top());
    Pop();
    return true;
}

void CPile::PushReal(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > kPsMaxNumber) {
        ++m_refusedNumbers;
        ReportError("number out of range\n");
        value = 0.0;
    }
    Push(PsFormatReal(value));
}

void CPile::PushInt(long long value) { Push(PsFormatInt(value)); }

double CPile::TopReal(int i)
{
    bool refused = false;
    const double v = PsAtof(Top(i), &refused);
    if (refused)
        ++m_refusedNumbers;
    return v;
}

int CPile::TopInt(int i)
{
    bool refused = false;
    const int v = PsAtoi(Top(i), &refused);
    if (refused)
        ++m_refusedNumbers;
    return v;
}

bool CPile::PushNumberToken(const std::string& token)
{
    bool refused = false;
    PsAtof(token, &refused);
    if (refused) {
        ++m_refusedNumbers;
        ReportError("number out of range\n");
        return true;
    }
    Push(token);
    return true;
}

// ---------------------------------------------------------------------------
// Token tests

bool CPile::IsInteger(std::string_view text)
{
    std::string_view t = Trim(text);
    if (t.empty())
        return false;
    if (t.front() == '-')
        t.remove_prefix(1);
    return AllDigits(t);
}

bool CPile::IsExponentReal(std::string_view text)
{
    int exponents = 0, minus = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 'e' || c == 'E') {
            if (i == 0)
                return false;
            ++exponents;
        } else if (c == '-') {
            ++minus;
        } else if (c != '.' && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return exponents == 1 && minus <= 1;
}

bool CPile::IsReal(std::string_view text)
{
    std::string_view t = Trim(text);
    if (IsExponentReal(t))
        return true;
    if (t.empty())
        return false;
    if (t.front() == '-')
        t.remove_prefix(1);
    int points = 0;
    for (char c : t) {
        if (c == '.')
            ++points;
        else if (!(c >= '0' && c <= '9'))
            return false;
    }
    return points <= 1;
}

bool CPile::IsString(std::string_view text)
{
    const std::string_view t = TrimLeading(text);
    return !t.empty() && t.front() == '(';
}

bool CPile::IsArray(std::string_view text)
{
    const std::string_view t = Trim(text);
    return !t.empty() && t.front() == '[';
}

// ---------------------------------------------------------------------------
// Stack, dictionary and logic operators

bool CPile::OpExch()
{
    if (Depth() < 2) {
        Log("Exch erreur Top < =-1");
        ReportError("Error Pile Exch\n");
        return false;
    }
    std::swap(OperandStack[static_cast<std::size_t>(StackTop)], OperandStack[static_cast<std::size_t>(StackTop - 1)]);
    return true;
}

bool CPile::OpDup()
{
    if (Depth() < 1) {
        Log("Dup erreur Top < =-1");
        ReportError("Error Pile dup\n");
        return false;
    }
    const std::string top = Top();
    Push(top);
    return true;
}

bool CPile::OpCopy()
{
    if (!Need(1, "Error Pile copy\n"))
        return false;
    if (!IsInteger(Top())) {
        ReportError("Not Implanter\n");
        return true;
    }
    const int n = TopInt();
    if (n < 1) {
        ReportError("Not Implaneter copy()\n");
        return true;
    }
    if (n > Depth() - 1) {
        ReportError("Error Pile copy\n");
        return false;
    }
    Pop();
    if (Depth() + n > Limits.maxStack)
        throw PsLimitReached{PsLimit::stack};
    const std::size_t first = OperandStack.size() - static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const std::string copy = OperandStack[first + i];
        OperandStack.push_back(copy);
        ++StackTop;
    }
    return true;
}

bool CPile::OpIndex()
{
    if (!Need(1, "Error Pile index\n"))
        return false;
    if (!IsInteger(Top()) || TopInt() < 0) {
        Log("index l'indice n'est pas entiere ou negatif");
        return false;
    }
    const int n = TopInt();
    Pop();
    if (n > StackTop) {
        Log("index Top - a < 0");
        return false;
    }
    const std::string value = Top(n);
    Push(value);
    return true;
}

bool CPile::OpDef()
{
    if (Depth() < 2)
        return true;
    SetVar(Top(1), Top(0));
    PopTimes(2);
    return true;
}

bool CPile::OpLoad()
{
    if (Depth() < 1)
        return false;
    const std::string key = Top();
    Pop();
    PushVar(key);
    return true;
}

bool CPile::OpType()
{
    if (Depth() < 1)
        return false;
    const std::string& t = Top();
    const std::string_view lead = TrimLeading(t);
    std::string type;
    if (!lead.empty() && lead.front() == '[')
        type = "/arraytype";
    else if (!lead.empty() && lead.front() == '(')
        type = "/stringtype";
    else if (t == "true" || t == "false")
        type = "/booleantype";
    else if (IsInteger(t))
        type = "/integertype";
    else if (IsReal(t))
        type = "/realtype";
    else
        return false;
    SetTop(type);
    return true;
}

bool CPile::OpEq()
{
    if (Depth() < 2) {
        Log("eq Pile un seul element");
        return false;
    }
    bool equal;
    if (IsNumber(Top(0)) && IsNumber(Top(1)))
        equal = TopReal(1) == TopReal(0);
    else
        equal = Top(1) == Top(0);
    PopTimes(2);
    PushBool(equal);
    return true;
}

bool CPile::OpNe()
{
    if (Depth() < 2) {
        ReportError("Error ne fonction\n");
        return false;
    }
    const bool differ = Top(1) != Top(0);
    PopTimes(2);
    PushBool(differ);
    return true;
}

bool CPile::OpNot()
{
    if (!Need(1, "Error Pile not\n"))
        return false;
    if (Top() == "true")
        SetTop("false");
    else if (Top() == "false")
        SetTop("true");
    else
        SetTop(PsFormatInt(TopInt() == 0 ? 1 : 0));
    return true;
}

bool CPile::OpOr()
{
    if (Depth() < 2) {
        ReportError("Error Top Or");
        return false;
    }
    std::string result;
    if (IsInteger(Top(0)) && IsInteger(Top(1)))
        result = PsFormatInt(TopInt(1) | TopInt(0));
    else
        result = (Top(0) == "true" || Top(1) == "true") ? "true" : "false";
    PopTimes(2);
    Push(result);
    return true;
}

bool CPile::OpAnd()
{
    if (Depth() < 2) {
        ReportError("Error de pile dan and");
        return false;
    }
    std::string result;
    if (IsInteger(Top(0)) && IsInteger(Top(1)))
        result = PsFormatInt(TopInt(1) & TopInt(0));
    else
        result = (Top(0) == "true" && Top(1) == "true") ? "true" : "false";
    PopTimes(2);
    Push(result);
    return true;
}

bool CPile::OpCvi()
{
    if (!Need(1, "Error Pile cvi\n"))
        return false;
    if (!IsNumber(Top())) {
        ReportError("A Verifier CVI manque une implantation\n");
        return true;
    }
    int value = 0;
    if (!PsTruncToInt(TopReal(), value)) {
        ReportError("cvi out of range\n");
        return false;
    }
    SetTop(PsFormatInt(value));
    return true;
}

bool CPile::OpDiv()
{
    if (!Need(2, "Error Pile div\n"))
        return false;
    const double a = TopReal(1), b = TopReal(0);
    double q = 0.0;
    if (b == 0.0)
        ReportError("div by zero\n");  // the quotient is 0
    else
        q = a / b;
    PopTimes(2);
    PushReal(q);
    return true;
}

bool CPile::OpSqrt()
{
    if (!Need(1, "Error Pile sqrt\n"))
        return false;
    const double v = TopReal();
    if (v < 0) {
        ReportError("sqrt of a negative number\n");
        SetTop(PsFormatReal(0.0));
        return true;
    }
    SetTop(PsFormatReal(std::sqrt(v)));
    return true;
}

bool CPile::OpAstore()
{
    if (!Need(1, "Error Pile astore\n"))
        return false;
    const int n = CountElemArray(Top());
    Pop();
    std::string text = "[";
    const int first = StackTop - n + 1;
    for (int i = std::max(first, 0); i <= StackTop; ++i) {
        text += ' ';
        text += OperandStack[static_cast<std::size_t>(i)];
    }
    text += ']';
    if (text.size() > Limits.maxToken)
        throw PsLimitReached{PsLimit::token};
    PopTimes(n);
    Push(text);
    return true;
}

bool CPile::OpAload()
{
    if (Depth() < 1)
        return false;
    const std::string array = Top();
    Pop();
    if (!PushElemArray(array))
        return false;
    Push(array);
    return true;
}

bool CPile::OpCurrentScreen()
{
    Push("60");
    Push("300");
    Push("Dicttype");
    ReportError("Implantation temporaire currentscreen\n");
    return true;
}

// ---------------------------------------------------------------------------
// Array and string readers

std::string CPile::LireString(const std::string& text, std::size_t& position)
{
    if (position >= text.size() || text[position] != '(') {
        Log("LireString Le caractere Chaine[StartAt]!='('");
        return std::string();
    }
    int depth = 0;
    for (std::size_t i = position; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0) {
            std::string s = text.substr(position, i - position + 1);
            position = i + 1;
            return s;
        }
    }
    Log("LireString (()) ne match pas");
    return " ";
}

std::string CPile::LireArray(const std::string& text, std::size_t& position)
{
    if (position >= text.size() || text[position] != '[') {
        Log("LireArray Le caractere Chaine[StartAt]!='['");
        return std::string();
    }
    int depth = 0;
    for (std::size_t i = position; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0) {
            std::string s = text.substr(position, i - position + 1);
            position = i + 1;
            return s;
        }
    }
    Log("LireArray [ [ ]  []  ] ne match pas");
    return " ";
}

bool CPile::PushElemArray(const std::string& array, std::vector<std::string>* target)
{
    if (array.empty() || array[0] != '[') {
        Log("PushElemArray le caractere 0 != [");
        return false;
    }
    if (array.size() == 1) {
        Log("PushElemArray deux caracteres <> []");
        return false;
    }
    auto emit = [&](const std::string& s) {
        if (target) {
            if (target->size() >= static_cast<std::size_t>(Limits.maxStack))
                throw PsLimitReached{PsLimit::stack};
            target->push_back(s);
        } else {
            Push(s);
        }
    };
    std::string& scratch = Scratch;
    scratch.clear();
    const std::size_t size = array.size();
    std::size_t i = 1;
    // A nested array at i: emitted whole, the character after it passed over.
    auto nested = [&]() -> bool {
        std::size_t p = i;
        const std::string inner = LireArray(array, p);
        emit(inner);
        if (p >= size) {
            Log("PushElemArray [ []  ]  Nombre ouverture ne match pas Nombre de fermeture");
            return false;
        }
        scratch.clear();
        i = p + 1;
        return true;
    };
    while (i < size) {
        const char c = array[i];
        if (c == ' ' && i >= 2) {
            emit(scratch);
            scratch.clear();
            ++i;
        } else if (c == ']') {
            emit(scratch);
            scratch = "]";
            ++i;
        } else if (c == '(') {
            std::size_t p = i;
            const std::string s = LireString(array, p);
            emit(s);
            scratch.clear();
            if (p == i) {  // unbalanced: the rest of the text was the string
                i = size;
                break;
            }
            i = p;
            if (i < size) {
                if (array[i] == '[') {
                    if (!nested())
                        return false;
                } else {
                    scratch += array[i];
                    ++i;
                }
            }
        } else if (c == '[') {
            if (!nested())
                return false;
        } else {
            scratch += c;
            ++i;
        }
    }
    return true;
}

int CPile::CountElemArray(const std::string& array)
{
    if (array.empty() || array[0] != '[') {
        Log("PushElemArray le caractere 0 != [");
        return 0;
    }
    if (array.size() == 1) {
        Log("PushElemArray deux caracteres <> []");
        return 0;
    }
    int count = 0;
    const std::size_t size = array.size();
    std::size_t i = 1;
    while (i < size) {
        const char c = array[i];
        if (c == ' ' && i >= 2) {
            ++count;
            ++i;
        } else if (c == '(') {
            ++i;
            while (i < size && !(array[i] == ')' && array[i - 1] != '('))
                ++i;
            if (i < size)
                ++i;
        } else if (c == '[') {
            ++count;
            ++i;
            while (i < size && array[i] != ']')
                ++i;
            if (i >= size) {
                Log("PushElemArray [ []  ]  Nombre ouverture ne match pas Nombre de fermeture");
                return 0;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return count + 1;
}

bool CPile::ReadMatrix(const std::string& array, PsMatrix& m)
{
    if (array.empty() || array[0] != '[') {
        Log("PushElemArray le caractere 0 != [");
        return false;
    }
    if (array.size() == 1) {
        Log("PushElemArray deux caracteres <> []");
        return false;
    }
    std::vector<std::string> elements;
    std::string scratch;
    auto collect = [&](std::string s) {
        const std::string_view t = Trim(s);
        if (!t.empty() && elements.size() < 16)
            elements.emplace_back(t);
    };
    const std::size_t size = array.size();
    std::size_t i = 1;
    while (i < size) {
        const char c = array[i];
        if (c == ' ' && i >= 2) {
            collect(scratch);
            scratch.clear();
            ++i;
        } else if (c == ']') {
            collect(scratch);
            scratch.clear();
            ++i;
        } else if (c == '(') {
            std::size_t p = i;
            collect(LireString(array, p));
            scratch.clear();
            i = p == i ? size : p;
        } else if (c == '[') {
            std::size_t p = i;
            collect(LireArray(array, p));
            scratch.clear();
            i = p == i ? size : p;
        } else {
            scratch += c;
            ++i;
        }
    }
    if (!scratch.empty() && scratch != "]" && scratch != " ")
        collect(scratch);
    if (elements.size() == 6) {
        double v[6];
        for (int k = 0; k < 6; ++k) {
            bool refused = false;
            v[k] = PsAtof(elements[static_cast<std::size_t>(k)], &refused);
            if (refused)
                ++m_refusedNumbers;
        }
        m = PsMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else {
        m = PsMatrix{};
    }
    return true;
}

// ---------------------------------------------------------------------------
// Arithmetic and comparison

bool CPile::Arithmetic(int op)
{
    static const char* const kLog[3] = {"Add erreur pas 2 nombre entier ou reel < =-1",
                                        "Sub erreur pas 2 nombre entier ou reel < =-1",
                                        "Mul erreur pas 2 nombre entier ou reel < =-1"};
    if (Depth() < 2) {
        Log(kLog[op]);
        return false;
    }
    const std::string& a = Top(1);
    const std::string& b = Top(0);
    std::string result;
    bool refusedA = false, refusedB = false;
    const int ia = IsInteger(a) ? PsAtoi(a, &refusedA) : 0;
    const int ib = IsInteger(b) ? PsAtoi(b, &refusedB) : 0;
    if (IsInteger(a) && IsInteger(b) && !refusedA && !refusedB) {
        long long r = op == 0 ? static_cast<long long>(ia) + ib
                    : op == 1 ? static_cast<long long>(ia) - ib
                              : static_cast<long long>(ia) * ib;
        if (r >= INT32_MIN && r <= INT32_MAX) {
            result = PsFormatInt(r);
        } else {
            PopTimes(2);
            PushReal(static_cast<double>(r));  // beyond 32 bits the result is a real
            return true;
        }
    } else if (IsReal(a) && IsReal(b)) {
        const double x = TopReal(1), y = TopReal(0);
        const double r = op == 0 ? x + y : op == 1 ? x - y : x * y;
        PopTimes(2);
        PushReal(r);
        return true;
    } else {
        Log(kLog[op]);
        return false;
    }
    PopTimes(2);
    Push(result);
    return true;
}

bool CPile::OpAdd() { return Arithmetic(0); }
bool CPile::OpSub() { return Arithmetic(1); }
bool CPile::OpMul() { return Arithmetic(2); }

bool CPile::OpNeg()
{
    if (!Need(1, "Error Pile neg\n"))
        return false;
    std::string t = Top();
    if (!t.empty() && t[0] == '-')
        t.erase(0, 1);
    else
        t.insert(0, "-");
    SetTop(t);
    return true;
}

bool CPile::OpRound()
{
    if (Depth() < 1 || !IsNumber(Top())) {
        ReportError("Error in round fonction \n");
        return false;
    }
    int value = 0;
    if (!PsTruncToInt(std::floor(TopReal() + 0.5), value)) {
        ReportError("Error in round fonction \n");
        return false;
    }
    Scratch = PsFormatInt(value);
    SetTop(Scratch);
    return true;
}

bool CPile::OpFloor()
{
    if (Depth() < 1) {
        ReportError("Floor erreur\n");
        return true;
    }
    int value = 0;
    if (!PsTruncToInt(std::floor(TopReal()), value)) {
        ReportError("Floor erreur\n");
        return false;
    }
    Scratch = PsFormatInt(value);
    SetTop(Scratch);
    return true;
}

// op: 0 le, 1 lt, 2 gt, 3 ge
bool CPile::CompareNumbersOrTexts(int op)
{
    if (Depth() < 2) {
        if (op == 3) {
            ReportError("Error ge");
            return true;
        }
        ReportError("Error Pile comparison\n");
        return false;
    }
    const std::string& a = Top(1);
    const std::string& b = Top(0);
    int order;
    if (IsNumber(b) && IsNumber(a)) {
        const double x = TopReal(1), y = TopReal(0);
        order = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        if (op == 0 && !(IsString(a) && IsString(b)))
            return false;
        const int c = a.compare(b);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool result = op == 0 ? order <= 0 : op == 1 ? order < 0 : op == 2 ? order > 0 : order >= 0;
    PopTimes(2);
    PushBool(result);
    return true;
}

bool CPile::OpLe() { return CompareNumbersOrTexts(0); }
bool CPile::OpLt() { return CompareNumbersOrTexts(1); }
bool CPile::OpGt() { return CompareNumbersOrTexts(2); }
bool CPile::OpGe() { return CompareNumbersOrTexts(3); }

bool CPile::OpRoll()
{
    if (!Need(2, "Error Pile roll\n"))
        return false;
    const int n = TopInt(1);
    const int j = TopInt(0);
    if (n <= 0) {
        PopTimes(2);  // a count of 0 or less rolls nothing
        return true;
    }
    if (n > Depth() - 2) {
        ReportError("Error Pile roll\n");
        return false;
    }
    PopTimes(2);
    const int k = ((j % n) + n) % n;  // moves toward the top, as many as j in a ring of n
    if (k != 0) {
        auto end = OperandStack.end();
        std::rotate(end - n, end - k, end);
    }
    return true;
}

bool CPile::OpArray()
{
    if (!Need(1, "Error Pile array\n"))
        return false;
    const int n = TopInt();
    Pop();
    if (n <= 0) {
        Push("[]");
        return true;
    }
    if (n > Limits.maxArray)
        throw PsLimitReached{PsLimit::array};
    std::string text = "[null";
    text.reserve(static_cast<std::size_t>(n) * 5 + 1);
    for (int i = 1; i < n; ++i)
        text += " null";
    text += ']';
    Push(text);
    return true;
}
