/*
 * Turns effect text into an EffectDesc of parameters and techniques, each technique holding passes
 * of state assignments. A Lexer turns the bytes into tokens that carry line and column. A Parser
 * reads them by recursive descent with one token of lookahead, finding state names in States() and
 * value words in Names() for the state's domain. Every error is thrown as a ParseError, which
 * Parse catches so that it can clear the result and return the message. Warnings build up inside
 * the parser and are moved into the result only when the whole text has parsed.
 */
#include "platform/fx_format.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

namespace plat {
namespace fx {

namespace {

// ASCII lower-casing, with the cast to unsigned char so that bytes above 127 are safe to pass to
// tolower. Keywords, state names and value words match in any case because they go through this;
// parameter names are never lowered.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Value domains of the states and their names (as the effect language spells them).

enum class Domain { Bool, Dword, Float, Colour, ZBuffer, Blend, BlendOp, Cmp, Cull, Fog, Shade,
                    Fill, TextureOp, TextureArg, Filter, Address, MaterialSource };

using NameTable = std::map<std::string, uint32_t>;

// Domains without an entry here (Dword, Float, Colour) get the empty table, so they accept only
// numbers, plus true and false for Dword in ParseConstant. Colours, for example, cannot be named.
const NameTable& Names(Domain domain) {
  static const std::map<Domain, NameTable> tables = {
      {Domain::Bool, {{"false", 0}, {"true", 1}}},
      {Domain::ZBuffer, {{"false", 0}, {"true", 1}, {"usew", 2}}},
      {Domain::Blend,
       {{"zero", BLEND_ZERO}, {"one", BLEND_ONE}, {"srccolor", BLEND_SRCCOLOR},
        {"invsrccolor", BLEND_INVSRCCOLOR}, {"srcalpha", BLEND_SRCALPHA},
        {"invsrcalpha", BLEND_INVSRCALPHA}, {"destalpha", BLEND_DESTALPHA},
        {"invdestalpha", BLEND_INVDESTALPHA}, {"destcolor", BLEND_DESTCOLOR},
        {"invdestcolor", BLEND_INVDESTCOLOR}, {"srcalphasat", BLEND_SRCALPHASAT}}},
      {Domain::BlendOp,
       {{"add", BLENDOP_ADD}, {"subtract", BLENDOP_SUBTRACT}, {"revsubtract", BLENDOP_REVSUBTRACT},
        {"min", BLENDOP_MIN}, {"max", BLENDOP_MAX}}},
      {Domain::Cmp,
       {{"never", CMP_NEVER}, {"less", CMP_LESS}, {"equal", CMP_EQUAL}, {"lessequal", CMP_LESSEQUAL},
        {"greater", CMP_GREATER}, {"notequal", CMP_NOTEQUAL}, {"greaterequal", CMP_GREATEREQUAL},
        {"always", CMP_ALWAYS}}},
      {Domain::Cull, {{"none", CULL_NONE}, {"cw", CULL_CW}, {"ccw", CULL_CCW}}},
      {Domain::Fog, {{"none", FOG_NONE}, {"exp", FOG_EXP}, {"exp2", FOG_EXP2}, {"linear", FOG_LINEAR}}},
      {Domain::Shade, {{"flat", SHADE_FLAT}, {"gouraud", SHADE_GOURAUD}, {"phong", SHADE_PHONG}}},
      {Domain::Fill, {{"point", FILL_POINT}, {"wireframe", FILL_WIREFRAME}, {"solid", FILL_SOLID}}},
      {Domain::TextureOp,
       {{"disable", TOP_DISABLE}, {"selectarg1", TOP_SELECTARG1}, {"selectarg2", TOP_SELECTARG2},
        {"modulate", TOP_MODULATE}, {"modulate2x", TOP_MODULATE2X}, {"modulate4x", TOP_MODULATE4X},
        {"add", TOP_ADD}, {"addsigned", TOP_ADDSIGNED}, {"addsigned2x", TOP_ADDSIGNED2X},
        {"subtract", TOP_SUBTRACT}, {"addsmooth", TOP_ADDSMOOTH},
        {"blenddiffusealpha", TOP_BLENDDIFFUSEALPHA}, {"blendtexturealpha", TOP_BLENDTEXTUREALPHA},
        {"blendfactoralpha", TOP_BLENDFACTORALPHA}, {"blendtexturealphapm", TOP_BLENDTEXTUREALPHAPM},
        {"blendcurrentalpha", TOP_BLENDCURRENTALPHA}, {"premodulate", TOP_PREMODULATE},
        {"modulatealpha_addcolor", TOP_MODULATEALPHA_ADDCOLOR},
        {"modulatecolor_addalpha", TOP_MODULATECOLOR_ADDALPHA},
        {"modulateinvalpha_addcolor", TOP_MODULATEINVALPHA_ADDCOLOR},
        {"modulateinvcolor_addalpha", TOP_MODULATEINVCOLOR_ADDALPHA},
        {"bumpenvmap", TOP_BUMPENVMAP}, {"bumpenvmapluminance", TOP_BUMPENVMAPLUMINANCE},
        {"dotproduct3", TOP_DOTPRODUCT3}, {"multiplyadd", TOP_MULTIPLYADD}, {"lerp", TOP_LERP}}},
      {Domain::TextureArg,
       {{"diffuse", TA_DIFFUSE}, {"current", TA_CURRENT}, {"texture", TA_TEXTURE},
        {"tfactor", TA_TFACTOR}, {"specular", TA_SPECULAR}, {"temp", TA_TEMP},
        {"complement", TA_COMPLEMENT}, {"alphareplicate", TA_ALPHAREPLICATE}}},
      {Domain::Filter,
       {{"none", TEXF_NONE}, {"point", TEXF_POINT}, {"linear", TEXF_LINEAR},
        {"anisotropic", TEXF_ANISOTROPIC}, {"flatcubic", TEXF_FLATCUBIC},
        {"gaussiancubic", TEXF_GAUSSIANCUBIC}}},
      {Domain::Address,
       {{"wrap", TADDRESS_WRAP}, {"mirror", TADDRESS_MIRROR}, {"clamp", TADDRESS_CLAMP},
        {"border", TADDRESS_BORDER}, {"mirroronce", TADDRESS_MIRRORONCE}}},
      {Domain::MaterialSource,
       {{"material", MCS_MATERIAL}, {"color1", MCS_COLOR1}, {"color2", MCS_COLOR2}}},
  };
  // A function-local static, so the returned reference stays valid after the call.
  static const NameTable none;
  auto it = tables.find(domain);
  return it == tables.end() ? none : it->second;
}

// number is the render-state or stage-state number for those kinds, and 0 for Texture and the two
// shader kinds. domain decides which words and numbers ParseConstant accepts.
struct StateInfo {
  StateKind kind;
  uint32_t number;
  Domain domain;
};

// Keys are lower case because lookups lower the written name first. Texture and the shader states
// never reach ParseConstant, so their Dword domain only matters to IsFloatState, where it answers
// false.
const std::map<std::string, StateInfo>& States() {
  using K = StateKind;
  static const std::map<std::string, StateInfo> states = {
      {"zenable", {K::Render, RS_ZENABLE, Domain::ZBuffer}},
      {"fillmode", {K::Render, RS_FILLMODE, Domain::Fill}},
      {"shademode", {K::Render, RS_SHADEMODE, Domain::Shade}},
      {"zwriteenable", {K::Render, RS_ZWRITEENABLE, Domain::Bool}},
      {"alphatestenable", {K::Render, RS_ALPHATESTENABLE, Domain::Bool}},
      {"srcblend", {K::Render, RS_SRCBLEND, Domain::Blend}},
      {"destblend", {K::Render, RS_DESTBLEND, Domain::Blend}},
      {"cullmode", {K::Render, RS_CULLMODE, Domain::Cull}},
      {"zfunc", {K::Render, RS_ZFUNC, Domain::Cmp}},
      {"alpharef", {K::Render, RS_ALPHAREF, Domain::Dword}},
      {"alphafunc", {K::Render, RS_ALPHAFUNC, Domain::Cmp}},
      {"ditherenable", {K::Render, RS_DITHERENABLE, Domain::Bool}},
      {"alphablendenable", {K::Render, RS_ALPHABLENDENABLE, Domain::Bool}},
      {"fogenable", {K::Render, RS_FOGENABLE, Domain::Bool}},
      {"specularenable", {K::Render, RS_SPECULARENABLE, Domain::Bool}},
      {"fogcolor", {K::Render, RS_FOGCOLOR, Domain::Colour}},
      {"fogtablemode", {K::Render, RS_FOGTABLEMODE, Domain::Fog}},
      {"fogstart", {K::Render, RS_FOGSTART, Domain::Float}},
      {"fogend", {K::Render, RS_FOGEND, Domain::Float}},
      {"fogdensity", {K::Render, RS_FOGDENSITY, Domain::Float}},
      {"rangefogenable", {K::Render, RS_RANGEFOGENABLE, Domain::Bool}},
      {"stencilenable", {K::Render, RS_STENCILENABLE, Domain::Bool}},
      {"texturefactor", {K::Render, RS_TEXTUREFACTOR, Domain::Colour}},
      {"clipping", {K::Render, RS_CLIPPING, Domain::Bool}},
      {"lighting", {K::Render, RS_LIGHTING, Domain::Bool}},
      {"ambient", {K::Render, RS_AMBIENT, Domain::Colour}},
      {"fogvertexmode", {K::Render, RS_FOGVERTEXMODE, Domain::Fog}},
      {"colorvertex", {K::Render, RS_COLORVERTEX, Domain::Bool}},
      {"normalizenormals", {K::Render, RS_NORMALIZENORMALS, Domain::Bool}},
      {"diffusematerialsource", {K::Render, RS_DIFFUSEMATERIALSOURCE, Domain::MaterialSource}},
      {"vertexblend", {K::Render, RS_VERTEXBLEND, Domain::Dword}},
      {"blendop", {K::Render, RS_BLENDOP, Domain::BlendOp}},

      {"colorop", {K::TextureStage, TSS_COLOROP, Domain::TextureOp}},
      {"colorarg0", {K::TextureStage, TSS_COLORARG0, Domain::TextureArg}},
      {"colorarg1", {K::TextureStage, TSS_COLORARG1, Domain::TextureArg}},
      {"colorarg2", {K::TextureStage, TSS_COLORARG2, Domain::TextureArg}},
      {"alphaop", {K::TextureStage, TSS_ALPHAOP, Domain::TextureOp}},
      {"alphaarg0", {K::TextureStage, TSS_ALPHAARG0, Domain::TextureArg}},
      {"alphaarg1", {K::TextureStage, TSS_ALPHAARG1, Domain::TextureArg}},
      {"alphaarg2", {K::TextureStage, TSS_ALPHAARG2, Domain::TextureArg}},
      {"resultarg", {K::TextureStage, TSS_RESULTARG, Domain::TextureArg}},
      {"texcoordindex", {K::TextureStage, TSS_TEXCOORDINDEX, Domain::Dword}},
      {"addressu", {K::TextureStage, TSS_ADDRESSU, Domain::Address}},
      {"addressv", {K::TextureStage, TSS_ADDRESSV, Domain::Address}},
      {"addressw", {K::TextureStage, TSS_ADDRESSW, Domain::Address}},
      {"bordercolor", {K::TextureStage, TSS_BORDERCOLOR, Domain::Colour}},
      {"magfilter", {K::TextureStage, TSS_MAGFILTER, Domain::Filter}},
      {"minfilter", {K::TextureStage, TSS_MINFILTER, Domain::Filter}},
      {"mipfilter", {K::TextureStage, TSS_MIPFILTER, Domain::Filter}},
      {"mipmaplodbias", {K::TextureStage, TSS_MIPMAPLODBIAS, Domain::Float}},
      {"maxmiplevel", {K::TextureStage, TSS_MAXMIPLEVEL, Domain::Dword}},
      {"maxanisotropy", {K::TextureStage, TSS_MAXANISOTROPY, Domain::Dword}},
      {"texturetransformflags", {K::TextureStage, TSS_TEXTURETRANSFORMFLAGS, Domain::Dword}},

      {"texture", {K::Texture, 0, Domain::Dword}},
      {"vertexshader", {K::VertexShader, 0, Domain::Dword}},
      {"pixelshader", {K::PixelShader, 0, Domain::Dword}},
  };
  return states;
}

// ---------------------------------------------------------------------------------------------
// Tokens.

enum class Tok { End, Ident, Number, String, Punct };

// A default Token is Tok::End with empty text; Next returns one like that at end of input.
struct Token {
  Tok type = Tok::End;
  std::string text;
  int line = 1;
  int column = 1;
};

// what() reads "line:column: message", the form Parse hands back in `error`.
struct ParseError : std::runtime_error {
  ParseError(int line, int column, const std::string& message)
      : std::runtime_error(std::to_string(line) + ":" + std::to_string(column) + ": " + message) {}
};

// Reads only between text and text + size, so the input need not end in a NUL.
class Lexer {
 public:
  Lexer(const char* text, size_t size) : m_p(text), m_end(text + size) {}

  // Returns one token, or an End token once only blanks and comments remain. The token's position
  // is taken after skipping, so it points at the token's first byte.
  Token Next() {
    SkipBlanksAndComments();
    Token token;
    token.line = m_line;
    token.column = m_column;
    // At end of input the token keeps its default End type.
    if (m_p >= m_end) return token;
    char c = *m_p;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      token.type = Tok::Ident;
      while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_'))
        token.text += Advance();
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      // A number may begin with a sign or a dot. After that it takes letters, digits and dots, and
      // a sign only right after e or E. So "1e-3" is one token and "3-4" is "3" then "-4". The
      // text is checked later by ToNumber, so a lone "-" still lexes as a Number.
      token.type = Tok::Number;
      token.text += Advance();
      while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '.' ||
                             ((*m_p == '-' || *m_p == '+') && (token.text.back() == 'e' ||
                                                               token.text.back() == 'E'))))
        token.text += Advance();
    } else if (c == '"') {
      // The opening quote is dropped. A string may not cross a newline, and text holds the
      // unescaped characters.
      token.type = Tok::String;
      Advance();
      for (;;) {
        // The error points at the opening quote, not at where the string broke off.
        if (m_p >= m_end || *m_p == '\n')
          throw ParseError(token.line, token.column, "unterminated string");
        char ch = Advance();
        if (ch == '"') break;
        // A backslash as the very last byte is kept as text; the loop then hits end of input and
        // reports the string as unterminated.
        if (ch == '\\' && m_p < m_end) {
          char esc = *m_p;
          switch (esc) {
            case 'n': token.text += '\n'; Advance(); continue;
            case 't': token.text += '\t'; Advance(); continue;
            case 'r': token.text += '\r'; Advance(); continue;
            case '"': token.text += '"'; Advance(); continue;
            case '\\': token.text += '\\'; Advance(); continue;
            default: break;  // a backslash before anything else stands for itself
          }
        }
        token.text += ch;
      }
    } else if (c != '\0' && std::strchr(";{}[]=<>|", c)) {
      token.type = Tok::Punct;
      token.text = Advance();
    } else {
      // Any other byte lands here, a NUL among them. The c != '\0' test above is needed because
      // strchr would otherwise match the set's own terminator.
      throw ParseError(m_line, m_column, std::string("unexpected character '") + c + "'");
    }
    return token;
  }

 private:
  // Every consumed byte goes through here so that line and column stay right. Columns count bytes,
  // not characters, and a newline starts column 1 of the next line.
  char Advance() {
    char c = *m_p++;
    if (c == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
    return c;
  }

  void SkipBlanksAndComments() {
    while (m_p < m_end) {
      if (std::isspace(static_cast<unsigned char>(*m_p))) {
        Advance();
      } else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '/') {
        while (m_p < m_end && *m_p != '\n') Advance();
      } else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '*') {
        // The start is saved so that an unterminated comment is reported where it opened, not at
        // end of input.
        int line = m_line, column = m_column;
        Advance();
        Advance();
        for (;;) {
          if (m_p >= m_end) throw ParseError(line, column, "unterminated comment");
          if (*m_p == '*' && m_p + 1 < m_end && m_p[1] == '/') {
            Advance();
            Advance();
            break;
          }
          Advance();
        }
      } else {
        break;
      }
    }
  }

  // m_p is the next unread byte and m_end is one past the last.
  const char* m_p;
  const char* m_end;
  int m_line = 1;
  int m_column = 1;
};

// ---------------------------------------------------------------------------------------------

class Parser {
 public:
  // Reads the first token at once, so m_tok always holds the lookahead; a lexer error here already
  // throws out of the constructor.
  Parser(const char* text, size_t size) : m_lexer(text, size) { m_tok = m_lexer.Next(); }

  // Each top-level declaration starts with an identifier: "technique" in any case opens a
  // technique, and any other word is read as a parameter type. Techniques look parameters up in
  // `out` as parsed so far, so a parameter must be declared above any pass that refers to it.
  void ParseFile(EffectDesc& out) {
    while (m_tok.type != Tok::End) {
      if (m_tok.type != Tok::Ident) Fail(m_tok, "declaration expected");
      std::string word = Lower(m_tok.text);
      if (word == "technique")
        out.techniques.push_back(ParseTechnique(out));
      else
        ParseParameter(out);
    }
    // Only reached when nothing threw.
    out.warnings = std::move(m_Warnings);
  }

 private:
  // Marked noreturn so that callers such as ParseConstant can end on a Fail without a return.
  [[noreturn]] void Fail(const Token& at, const std::string& message) {
    throw ParseError(at.line, at.column, message);
  }

  void Warn(const Token& at, const std::string& message) {
    m_Warnings.push_back(std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + message);
  }

  // Hands back the lookahead and reads the next token, which may itself throw a lexer error.
  Token Take() {
    Token token = m_tok;
    m_tok = m_lexer.Next();
    return token;
  }

  bool IsPunct(const char* p) const { return m_tok.type == Tok::Punct && m_tok.text == p; }

  void Expect(const char* p) {
    if (!IsPunct(p)) Fail(m_tok, std::string("'") + p + "' expected");
    Take();
  }

  Token ExpectIdent(const char* what) {
    if (m_tok.type != Tok::Ident) Fail(m_tok, std::string(what) + " expected");
    return Take();
  }

  // Accepts an optional sign, then either a hex integer or a decimal float with an optional f or F
  // suffix, and nothing after it. For example "-0x10" gives -16 and "1.5f" gives 1.5. Infinite
  // results, out-of-range results and trailing text such as "1.5x" all answer false.
  static bool ToNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    bool negative = begin[0] == '-';
    const char* digits = (begin[0] == '-' || begin[0] == '+') ? begin + 1 : begin;
    // digits[1] is safe to read: text is non-empty, so digits points at a character or at the
    // terminator.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      // At least one hex digit must follow "0x", so "0x" alone or "0x-1" is never handed to
      // strtoull, which would accept a sign there.
      if (!std::isxdigit(static_cast<unsigned char>(digits[2]))) return false;
      unsigned long long v = std::strtoull(digits + 2, &end, 16);
      if (*end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull) return false;
      value = negative ? -static_cast<double>(v) : static_cast<double>(v);
      return true;
    }
    // Parsing restarts at begin, so strtod reads the sign itself.
    value = std::strtod(begin, &end);
    if (end == begin) return false;
    // One float suffix is skipped; "1.0ff" still fails the end check below.
    if (*end == 'f' || *end == 'F') ++end;
    // strtod also takes "nan" and "inf"; neither is a number any state or parameter can hold.
    return *end == '\0' && errno != ERANGE && std::isfinite(value);
  }

  // Takes any integer from -2^31 to 2^32-1; negatives wrap to two's complement, so -1 becomes
  // 0xFFFFFFFF. A fraction such as 2.5, or anything out of range, fails with the token's position.
  uint32_t NumberToDword(const Token& token, double value) {
    if (!std::isfinite(value) || value < -2147483648.0 || value > 4294967295.0 ||
        value != static_cast<double>(static_cast<int64_t>(value)))
      Fail(token, "integer value expected");
    return static_cast<uint32_t>(static_cast<int64_t>(value));
  }

  // Returns the single-precision bit pattern, since the device takes float states as dwords. For
  // example 1.0 gives 0x3F800000.
  static uint32_t FloatBits(double value) {
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
  }

  // The type word is case-insensitive, with matrix and float4x4 as the same type. It is followed
  // by an exact-case name and optionally "= value", and closed by ";".
  void ParseParameter(EffectDesc& out) {
    Token typeToken = Take();
    std::string type = Lower(typeToken.text);
    Parameter param;
    if (type == "matrix" || type == "float4x4") param.type = ParamType::Matrix;
    else if (type == "float") param.type = ParamType::Float;
    else if (type == "texture") param.type = ParamType::Texture;
    else if (type == "string") param.type = ParamType::String;
    else if (type == "dword") param.type = ParamType::Dword;
    else Fail(typeToken, "unknown type '" + typeToken.text + "'");

    Token name = ExpectIdent("parameter name");
    param.name = name.text;
    // Names are compared exactly, so "Foo" and "foo" are two parameters.
    if (out.FindParameter(param.name)) Fail(name, "parameter '" + param.name + "' declared twice");

    // Only string, float and dword parameters take a value, and it is the single token after "=".
    // Without one, hasInitialiser stays false and the value fields keep their defaults.
    if (IsPunct("=")) {
      Take();
      Token value = Take();
      param.hasInitialiser = true;
      double number = 0.0;
      switch (param.type) {
        case ParamType::String:
          if (value.type != Tok::String) Fail(value, "string value expected");
          param.stringValue = value.text;
          break;
        case ParamType::Float:
          if (value.type != Tok::Number || !ToNumber(value.text, number)) Fail(value, "number expected");
          param.floatValue = static_cast<float>(number);
          break;
        case ParamType::Dword:
          // A dword also takes the words true and false, in any case, as 1 and 0.
          if (value.type == Tok::Ident && Lower(value.text) == "true") {
            param.dwordValue = 1;
          } else if (value.type == Tok::Ident && Lower(value.text) == "false") {
            param.dwordValue = 0;
          } else {
            if (value.type != Tok::Number || !ToNumber(value.text, number)) Fail(value, "number expected");
            param.dwordValue = NumberToDword(value, number);
          }
          break;
        // Matrix and texture parameters.
        default:
          Fail(value, "a " + typeToken.text + " parameter takes no initial value");
      }
    }
    Expect(";");
    out.parameters.push_back(param);
  }

  // The grammar is: technique name { pass [name] { assignments } ... }, and both bodies may be
  // empty. If the text ends inside a block, the End token fails the 'pass' or state-name check, so
  // the loops below cannot run past the input.
  Technique ParseTechnique(const EffectDesc& effect) {
    Take();  // technique
    Technique technique;
    technique.name = ExpectIdent("technique name").text;
    Expect("{");
    while (!IsPunct("}")) {
      if (m_tok.type != Tok::Ident || Lower(m_tok.text) != "pass") Fail(m_tok, "'pass' expected");
      Take();
      Pass pass;
      // A pass name is optional; a pass body must then start with "{".
      if (m_tok.type == Tok::Ident) pass.name = Take().text;
      Expect("{");
      while (!IsPunct("}")) {
        // Reset for each assignment, because ParseAssignment only ever sets it to false.
        bool stageExists = true;
        StateAssignment state = ParseAssignment(effect, stageExists);
        if (stageExists) pass.states.push_back(std::move(state));
      }
      Take();
      technique.passes.push_back(pass);
    }
    Take();
    return technique;
  }

  // `stageExists` false: the index names a stage no device has (warned); the assignment is read
  // and checked all the same, so the rest of the pass stays as written.
  StateAssignment ParseAssignment(const EffectDesc& effect, bool& stageExists) {
    // The state name is looked up in lower case but kept as written for messages.
    Token name = ExpectIdent("state name");
    auto found = States().find(Lower(name.text));
    if (found == States().end()) Fail(name, "unknown state '" + name.text + "'");
    const StateInfo& info = found->second;

    StateAssignment state;
    state.kind = info.kind;
    state.number = info.number;
    state.stateName = name.text;
    state.line = name.line;
    state.column = name.column;

    // Only texture-stage and texture states take "[n]"; without it the index stays 0.
    if (IsPunct("[")) {
      Token open = Take();
      if (info.kind != StateKind::TextureStage && info.kind != StateKind::Texture)
        Fail(open, "state '" + name.text + "' takes no index");
      Token index = Take();
      double number = 0.0;
      if (index.type != Tok::Number || !ToNumber(index.text, number)) Fail(index, "stage index 0 to 7 expected");
      // The range is checked first, so the cast to int is safe. "[8]", "[-1]" and "[1.5]" all take
      // the warning branch.
      if (number >= 0 && number <= 7 && number == static_cast<int>(number)) {
        state.index = static_cast<uint32_t>(number);
      } else {
        // Taken as another stage it would undo that stage's own assignments (a Disable there
        // blanks the effect).
        Warn(index,
             "stage index [" + index.text + "] of state '" + name.text + "' outside 0 to 7, assignment left out");
        stageExists = false;
      }
      Expect("]");
    }
    Expect("=");

    // "<name>" refers to a parameter. The parameter must already be declared and be of a type the
    // state can take.
    if (IsPunct("<")) {
      Take();
      Token ref = ExpectIdent("parameter name");
      const Parameter* param = effect.FindParameter(ref.text);
      if (!param) Fail(ref, "unknown parameter '" + ref.text + "'");
      // Texture states need a texture parameter, and render and stage states a float or dword one.
      // Shader states fit no parameter, and matrix or string parameters fit no state.
      bool fits = info.kind == StateKind::Texture
                      ? param->type == ParamType::Texture
                      : (info.kind == StateKind::Render || info.kind == StateKind::TextureStage) &&
                            (param->type == ParamType::Float || param->type == ParamType::Dword);
      if (!fits) Fail(ref, "parameter '" + ref.text + "' does not fit state '" + name.text + "'");
      state.value.kind = Value::Kind::ParamRef;
      state.value.reference = ref.text;
      Expect(">");
      Expect(";");
      return state;
    }

    // A texture state accepts nothing but a parameter reference.
    if (info.kind == StateKind::Texture) Fail(m_tok, "texture parameter reference expected");
    // null, in any case, means no program for either shader kind. The only vertex program known
    // here is skinindexed4.
    if (info.kind == StateKind::VertexShader || info.kind == StateKind::PixelShader) {
      Token value = Take();
      std::string word = Lower(value.text);
      if (value.type == Tok::Ident && word == "null") {
        state.value.dword = VERTEX_PROGRAM_NONE;
      } else if (info.kind == StateKind::VertexShader) {
        if (value.type != Tok::Ident || word != "skinindexed4")
          Fail(value, "unknown vertex program '" + value.text + "'");
        state.value.dword = VERTEX_PROGRAM_SKIN_INDEXED4;
      } else {
        // Any other identifier or number turns into 1, so the pixel program's name is not kept.
        if (value.type != Tok::Ident && value.type != Tok::Number) Fail(value, "pixel program expected");
        state.value.dword = 1;
      }
      Expect(";");
      return state;
    }

    // A value may be several constants joined with "|", OR'd together. For example "colorarg1 =
    // texture | complement" gives 2 | 0x10 = 0x12.
    state.value.dword = ParseConstant(info.domain);
    while (IsPunct("|")) {
      Take();
      state.value.dword |= ParseConstant(info.domain);
    }
    Expect(";");
    return state;
  }

  // A number fits any domain and is not checked against that domain's names: float states store
  // its bits, all other states the dword from NumberToDword. A word must be in the domain's table,
  // so "zenable = usew" gives 2.
  uint32_t ParseConstant(Domain domain) {
    Token value = Take();
    if (value.type == Tok::Number) {
      double number = 0.0;
      if (!ToNumber(value.text, number)) Fail(value, "bad number '" + value.text + "'");
      if (domain == Domain::Float) return FloatBits(number);
      return NumberToDword(value, number);
    }
    if (value.type == Tok::Ident) {
      // Words match in any case.
      const NameTable& names = Names(domain);
      auto it = names.find(Lower(value.text));
      if (it != names.end()) return it->second;
      // Flags and numbers also take the words true and false.
      std::string word = Lower(value.text);
      if (domain == Domain::Dword && (word == "true" || word == "false")) return word == "true";
    }
    // Reached for punctuation, strings and unknown words.
    Fail(value, "value '" + value.text + "' does not fit this state");
  }

  // m_tok is the current lookahead token; m_Warnings holds "line:column: message" strings until
  // ParseFile moves them into the result.
  Lexer m_lexer;
  Token m_tok;
  std::vector<std::string> m_Warnings;
};

}  // namespace

// A linear search with exact case. The pointer stays valid only until `parameters` grows again.
const Parameter* EffectDesc::FindParameter(const std::string& name) const {
  for (const Parameter& param : parameters)
    if (param.name == name) return &param;
  return nullptr;
}

// Finds the first table entry with this kind and number. A pair that is not in the table answers
// false, as do the texture and shader states.
bool IsFloatState(StateKind kind, uint32_t number) {
  for (const auto& entry : States())
    if (entry.second.kind == kind && entry.second.number == number) return entry.second.domain == Domain::Float;
  return false;
}

// `out` and `error` are cleared first, so nothing from an earlier call survives. Only ParseError
// is caught here; any other exception reaches the caller.
bool Parse(const char* text, size_t size, EffectDesc& out, std::string& error) {
  out = EffectDesc();
  error.clear();
  try {
    Parser parser(text, size);
    parser.ParseFile(out);
    return true;
  } catch (const ParseError& e) {
    error = e.what();
    // Cleared again so that a failed parse never leaves parameters or techniques half-filled.
    out = EffectDesc();
    return false;
  }
}

}  // namespace fx
}  // namespace plat
