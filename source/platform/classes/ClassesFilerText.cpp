// The text form of the component stream. Index of this file:
//   [SECTION] Binary to text
//   [SECTION] Text to binary
//   [SECTION] Entry points
#include "platform/classes/ClassesFilerText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

// ---------------------------------------------------------------------------
// [SECTION] Binary to text

namespace {

constexpr char16_t kTextErrorAt[] = u"Error reading text at line %d: %s";
constexpr int kTextHexPerLine = 64;

class TTextEmitter : public TComponentStreamVisitor {
 public:
  std::string Out;

  void BeginObject(StringView className, StringView name, bool placed) override {
    std::string line = placed ? "object " : "component ";
    if (name.empty())
      line += rtl::StringToUtf8(className);
    else
      line += rtl::StringToUtf8(name) + ": " + rtl::StringToUtf8(className);
    NewLine(line);
    ++fIndent;
  }
  void EndObject() override {
    --fIndent;
    NewLine("end");
  }
  void Property(StringView name) override {
    NewLine(rtl::StringToUtf8(name) + " = ");
    fPending = true;
  }
  void IntegerValue(Int64 value) override { Put(std::to_string(value)); }
  void FloatValue(double value) override { Put(FloatText(value)); }
  void StringValue(StringView value) override { Put(StringText(value)); }
  void BooleanValue(bool value) override { Put(value ? "True" : "False"); }
  void IdentValue(StringView value) override { Put(rtl::StringToUtf8(value)); }
  void NilValue() override { Put("nil"); }
  void SetValue(const std::vector<String>& elements) override {
    std::string text = "[";
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) text += ", ";
      text += rtl::StringToUtf8(elements[i]);
    }
    Put(text + "]");
  }
  void BinaryValue(const std::string& bytes) override {
    Put("{");
    ++fIndent;
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (unsigned char c : bytes) {
      line += digits[c >> 4];
      line += digits[c & 15];
      if (line.size() == kTextHexPerLine) {
        NewLine(line);
        line.clear();
      }
    }
    if (!line.empty()) NewLine(line);
    --fIndent;
    Out += '}';
  }
  void BeginList() override {
    Put("(");
    ++fIndent;
  }
  void EndList() override {
    --fIndent;
    Out += ')';
  }
  void BeginCollection() override {
    Put("<");
    ++fIndent;
  }
  void BeginItem() override {
    NewLine("item");
    ++fIndent;
  }
  void EndItem() override {
    --fIndent;
    NewLine("end");
  }
  void EndCollection() override {
    --fIndent;
    Out += '>';
  }

  static std::string FloatText(double value) {
    if (std::isnan(value)) return "+NaN";
    if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }

  static std::string StringText(StringView value) {
    std::string text;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
      const char16_t c = value[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
                        value[i + 1] <= 0xDFFF;
      const bool lone = !pair && c >= 0xD800 && c <= 0xDFFF;
      if (c < 32 || c == 127 || lone) {
        if (quoted) text += '\'';
        quoted = false;
        text += '#' + std::to_string(unsigned(c));
        continue;
      }
      if (!quoted) text += '\'';
      quoted = true;
      if (c == u'\'') {
        text += "''";
      } else if (pair) {
        text += rtl::StringToUtf8(value.substr(i, 2));
        ++i;
      } else {
        text += rtl::StringToUtf8(value.substr(i, 1));
      }
    }
    if (quoted) text += '\'';
    return text.empty() ? std::string("''") : text;
  }

 private:
  void NewLine(const std::string& text) {
    if (!Out.empty()) Out += '\n';
    Out.append(size_t(fIndent) * 2, ' ');
    Out += text;
    fPending = false;
  }
  // A value: after its property's "=", else on a line of its own.
  void Put(const std::string& text) {
    if (fPending)
      Out += text;
    else
      NewLine(text);
    fPending = false;
  }

  int fIndent = 0;
  bool fPending = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Text to binary

namespace {

enum class TTok { End, Ident, Integer, Float, String, Symbol };

class TTextParser {
 public:
  TTextParser(const String& text, TComponentStreamVisitor& out) : fText(text), fOut(out) {}

  void Parse() {
    if (fPos < fText.size() && fText[fPos] == 0xFEFF) ++fPos;
    try {
      Next();
      Object();
    } catch (const rtl::EWriteError&) {
      Fail(u"A name longer than 255 bytes");
    }
    if (fTok != TTok::End) Fail(u"Text after the last end");
  }

 private:
  [[noreturn]] void Fail(StringView reason) {
    throw EComponentReadError(rtl::Format(kTextErrorAt, {fTokLine, String(reason)}));
  }

  void Nest() {
    if (++fDepth > rtl::MaxFilerNesting) Fail(u"Objects nested too deeply");
  }

  bool IsKeyword(const char16_t* word) const { return fTok == TTok::Ident && fValue == word; }
  bool IsSymbol(char16_t c) const { return fTok == TTok::Symbol && fValue.size() == 1 && fValue[0] == c; }
  void Expect(char16_t c) {
    if (!IsSymbol(c)) Fail(String(u"'") + c + u"' expected");
    Next();
  }

  void Object() {
    Nest();
    bool placed;
    if (IsKeyword(u"object"))
      placed = true;
    else if (IsKeyword(u"component"))
      placed = false;
    else
      Fail(u"'object' expected");
    Next();
    if (fTok != TTok::Ident) Fail(u"A name or a class expected");
    String name = fValue, className;
    Next();
    if (IsSymbol(u':')) {
      Next();
      if (fTok != TTok::Ident) Fail(u"A class expected");
      className = fValue;
      Next();
    } else {
      className = std::move(name);
      name.clear();
    }
    if (!IsValidIdent(className) || (!name.empty() && !IsValidIdent(name))) Fail(u"Invalid name");
    fOut.BeginObject(className, name, placed);
    while (fTok == TTok::Ident && !IsKeyword(u"object") && !IsKeyword(u"component") && !IsKeyword(u"end"))
      Property();
    while (IsKeyword(u"object") || IsKeyword(u"component")) Object();
    if (!IsKeyword(u"end")) Fail(u"'end' expected");
    Next();
    fOut.EndObject();
    --fDepth;
  }

  void Property() {
    if (!IsValidPropertyPath(fValue)) Fail(u"Invalid property name");
    fOut.Property(fValue);
    Next();
    Expect(u'=');
    Value();
  }

  void Value() {
    switch (fTok) {
      case TTok::Integer:
        fOut.IntegerValue(fInteger);
        Next();
        return;
      case TTok::Float:
        fOut.FloatValue(fFloat);
        Next();
        return;
      case TTok::String:
        fOut.StringValue(fValue);
        Next();
        return;
      case TTok::Ident:
        if (fValue == u"True" || fValue == u"False") {
          fOut.BooleanValue(fValue == u"True");
        } else if (fValue == u"nil") {
          fOut.NilValue();
        } else {
          if (IsKeyword(u"end") || IsKeyword(u"object") || IsKeyword(u"component") || IsKeyword(u"item"))
            Fail(u"A value expected");
          if (!IsValidPropertyPath(fValue)) Fail(u"Invalid identifier");
          fOut.IdentValue(fValue);
        }
        Next();
        return;
      case TTok::Symbol:
        break;
      case TTok::End:
        Fail(u"A value expected");
    }
    if (IsSymbol(u'[')) {
      Next();
      std::vector<String> elements;
      while (!IsSymbol(u']')) {
        if (!elements.empty()) Expect(u',');
        if (fTok != TTok::Ident || !IsValidIdent(fValue)) Fail(u"A set element expected");
        elements.push_back(fValue);
        Next();
      }
      Next();
      fOut.SetValue(elements);
    } else if (IsSymbol(u'(')) {
      Nest();
      Next();
      fOut.BeginList();
      while (!IsSymbol(u')')) Value();
      Next();
      fOut.EndList();
      --fDepth;
    } else if (IsSymbol(u'<')) {
      Nest();
      Next();
      fOut.BeginCollection();
      while (IsKeyword(u"item")) {
        Next();
        fOut.BeginItem();
        while (fTok == TTok::Ident && !IsKeyword(u"end")) Property();
        if (!IsKeyword(u"end")) Fail(u"'end' expected");
        Next();
        fOut.EndItem();
      }
      Expect(u'>');
      fOut.EndCollection();
      --fDepth;
    } else if (IsSymbol(u'{')) {
      fOut.BinaryValue(HexBytes());
      Next();
    } else {
      Fail(u"A value expected");
    }
  }

  // The bytes after "{" up to "}".
  std::string HexBytes() {
    std::string bytes;
    int half = -1;
    while (true) {
      if (fPos >= fText.size()) Fail(u"'}' expected");
      const char16_t c = fText[fPos++];
      if (c == u'}') break;
      if (c == u'\n') {
        ++fLine;
        continue;
      }
      if (c == u' ' || c == u'\t' || c == u'\r') continue;
      int digit;
      if (c >= u'0' && c <= u'9')
        digit = c - u'0';
      else if (c >= u'A' && c <= u'F')
        digit = c - u'A' + 10;
      else if (c >= u'a' && c <= u'f')
        digit = c - u'a' + 10;
      else
        Fail(u"A hexadecimal digit expected");
      if (half < 0) {
        half = digit;
      } else {
        bytes += char((half << 4) | digit);
        half = -1;
      }
    }
    if (half >= 0) Fail(u"An odd number of hexadecimal digits");
    return bytes;
  }

  static bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c >= 0x80;
  }

  // The next token into fTok and its value.
  void Next() {
    while (fPos < fText.size()) {
      const char16_t c = fText[fPos];
      if (c == u'\n') {
        ++fLine;
        ++fPos;
      } else if (c == u' ' || c == u'\t' || c == u'\r' || c == 0xFEFF) {
        ++fPos;
      } else {
        break;
      }
    }
    fTokLine = fLine;
    fValue.clear();
    if (fPos >= fText.size()) {
      fTok = TTok::End;
      return;
    }
    const char16_t c = fText[fPos];
    if (c == u'\'' || c == u'#') {
      StringToken();
      return;
    }
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+') {
      NumberToken();
      return;
    }
    if (IsWordChar(c)) {
      while (fPos < fText.size() && IsWordChar(fText[fPos])) fValue += fText[fPos++];
      fTok = TTok::Ident;
      return;
    }
    if (std::u16string_view(u"=:()[]<>{},").find(c) == std::u16string_view::npos) Fail(u"Unexpected character");
    fValue = String(1, c);
    ++fPos;
    fTok = TTok::Symbol;
  }

  void StringToken() {
    while (fPos < fText.size()) {
      if (fText[fPos] == u'\'') {
        ++fPos;
        while (true) {
          if (fPos >= fText.size() || fText[fPos] == u'\n') Fail(u"Unterminated string");
          const char16_t c = fText[fPos++];
          if (c == u'\'') {
            if (fPos < fText.size() && fText[fPos] == u'\'') {
              fValue += u'\'';
              ++fPos;
              continue;
            }
            break;
          }
          fValue += c;
        }
      } else if (fText[fPos] == u'#') {
        ++fPos;
        unsigned code = 0;
        size_t digits = 0;
        while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9' && digits < 6) {
          code = code * 10 + unsigned(fText[fPos++] - u'0');
          ++digits;
        }
        if (digits == 0 || code > 0xFFFF) Fail(u"Invalid character code");
        fValue += char16_t(code);
      } else {
        break;
      }
    }
    fTok = TTok::String;
  }

  void NumberToken() {
    std::string text;
    if (fText[fPos] == u'-' || fText[fPos] == u'+') text += char(fText[fPos++]);
    while (fPos < fText.size()) {
      const char16_t c = fText[fPos];
      const bool exponentSign = (c == u'-' || c == u'+') && !text.empty() && (text.back() == 'e' || text.back() == 'E');
      if (!exponentSign && !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             c == u'.'))
        break;
      if (text.size() > 64) Fail(u"Invalid number");
      text += char(c);
      ++fPos;
    }
    if (text == "+Inf" || text == "-Inf" || text == "+NaN") {
      fFloat = text == "+NaN" ? std::nan("") : text == "+Inf" ? HUGE_VAL : -HUGE_VAL;
      fTok = TTok::Float;
      return;
    }
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    if (text.find_first_of(".eE") != std::string::npos) {
      const auto r = std::from_chars(begin, end, fFloat);
      if (r.ec != std::errc() || r.ptr != end) Fail(u"Invalid number");
      fTok = TTok::Float;
      return;
    }
    const auto r = std::from_chars(begin, end, fInteger);
    if (r.ec != std::errc() || r.ptr != end) Fail(u"Invalid number");
    fTok = TTok::Integer;
  }

  const String& fText;
  TComponentStreamVisitor& fOut;
  size_t fPos = 0;
  Integer fLine = 1;
  Integer fTokLine = 1;
  Integer fDepth = 0;
  TTok fTok = TTok::End;
  String fValue;
  Int64 fInteger = 0;
  double fFloat = 0;
};

std::string ReadAll(rtl::TStream* input) {
  const Int64 left = input->Size() - input->Position();
  std::string bytes(size_t(left > 0 ? left : 0), '\0');
  if (!bytes.empty()) input->ReadBuffer(bytes.data(), Integer(bytes.size()));
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points

void ComponentStreamToText(rtl::TStream* input, rtl::TStream* output) {
  TTextEmitter emitter;
  {
    rtl::TReader reader(input, 4096);
    WalkComponentStream(reader, emitter);
  }
  emitter.Out += '\n';
  output->WriteBytes(emitter.Out.data(), emitter.Out.size());
}

void ComponentTextToStream(rtl::TStream* input, rtl::TStream* output) {
  const String text = rtl::Utf8ToString(ReadAll(input));
  rtl::TMemoryStream binary;
  {
    rtl::TWriter writer(&binary, 4096);
    TComponentStreamCopier copier(writer);
    TTextParser parser(text, copier);
    parser.Parse();
    writer.FlushBuffer();
  }
  output->WriteBuffer(binary.Memory(), Integer(binary.Size()));
}

String ComponentToText(TComponent* root) {
  rtl::TMemoryStream binary;
  WriteComponentToStream(&binary, root);
  binary.SetPosition(0);
  rtl::TMemoryStream text;
  ComponentStreamToText(&binary, &text);
  return rtl::Utf8ToString(std::string_view(static_cast<const char*>(text.Memory()), size_t(text.Size())));
}

TComponent* ComponentFromText(StringView text, TComponent* owner) {
  const std::string utf8 = rtl::StringToUtf8(text);
  rtl::TMemoryStream input;
  input.WriteBytes(utf8.data(), utf8.size());
  input.SetPosition(0);
  rtl::TMemoryStream binary;
  ComponentTextToStream(&input, &binary);
  binary.SetPosition(0);
  return ReadComponentFromStream(&binary, owner);
}

}  // namespace vcl
