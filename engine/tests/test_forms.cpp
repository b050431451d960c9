// Form files: layout of the text form, byte layout of the binary form, round trips, the
// cross-check against Free Pascal's classes unit, and bad input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "EngineTestUtil.h"
#include "KstFiles.h"
#include "KstForms.h"
#include "KstStrings.h"

using namespace kst;

namespace {

std::string Crlf(std::string_view lf) {
  std::string s;
  for (char c : lf) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

TFormObject Parse(std::string_view text) {
  TFormObject root;
  TFormError e;
  EXPECT_TRUE(ParseFormText(text, root, e)) << e.ToString() << "\n" << text;
  return root;
}

std::string ToBinary(std::string_view text) {
  std::string bin, err;
  EXPECT_TRUE(ObjectTextToBinary(text, bin, err)) << err;
  return bin;
}

std::string ToText(std::string_view bin) {
  std::string text, err;
  EXPECT_TRUE(ObjectBinaryToText(bin, text, err)) << err;
  return text;
}

std::string Hex(std::string_view b) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    s += d[c >> 4];
    s += d[c & 15];
    s += ' ';
  }
  return s;
}

// Texts exactly as the original writer lays them out; each must come back unchanged from
// text -> tree -> text and text -> binary -> text, and its binary unchanged from
// binary -> text -> binary.
struct CanonicalForm {
  const char* name;
  const char* text;
  bool fpcComparable;  // Free Pascal writes the same binary
};

const std::string kLong255(255, 'x');

const CanonicalForm kForms[] = {
    {"integers",
     R"(object Form1: TForm1
  A = 0
  B = -128
  C = 127
  D = 128
  E = -32768
  F = 32768
  G = -2147483648
  H = 2147483648
  I = -9223372036854775808
  J = 9223372036854775807
end
)",
     true},
    {"strings",
     R"(object Form1: TForm1
  Caption = 'Hello'
  Empty = ''
  Quote = 'Don'#39't'
  Lines = 'one'#13#10'two'#9'tab'
  Bytes = 'Caf)"
     "\xE9"
     R"( cr)"
     "\xE8"
     R"(me'
  Wide = 'Euro '#8364' and '#20013#25991
  WideLatin = 'Gr'#246#223'e'
  Long = 
    'This caption is longer than sixty-four characters, so it is brok' +
    'en into lines'
  LongCodes = 
    'A tab'#9'and a quote '#39' inside a string that runs on past the line l' +
    'ength'#13#10'and a line break'
  LongWide = 
    'Stra'#223'e und Pl'#228'tze: eine lange Zeile mit Umlauten, die umbrochen ' +
    'wird '#8364
end
)",
     true},
    {"identifiers and sets",
     R"(object Form1: TForm1
  Align = alClient
  DataSource = DataModule1.dsCustomers
  Visible = True
  Enabled = False
  PopupMenu = nil
  Anchors = [akLeft, akTop, akRight]
  BorderIcons = []
  OnClick = Form1Click
end
)",
     true},
    {"lists",
     R"(object Form1: TForm1
  Lines.Strings = (
    'first'
    ''
    'third')
  Empty = ()
  Mixed = (
    1
    'two'
    three
    4.500000000000000000
    (
      5
      6))
  SQL.Strings = (
    'select *'
    
      'from customers where name = '#39'Smith'#39' and city in (select city fro' +
      'm offices)')
end
)",
     true},
    {"collections",
     R"(object Form1: TForm1
  Commands = <
    item
      Name = 'Open'
      Params = <
        item
          ParamName = 'FileName'
          ParamType = 3
        end>
    end
    item
    end
    item
      Name = 'Close'
      Params = <>
    end>
  Empty = <>
end
)",
     true},
    {"binary data",
     R"(object Form1: TForm1
  Empty = {}
  Short = {0A0B0CFF}
  Line = {
    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F}
  Picture.Data = {
    07544269746D6170360300000000000036000000280000001000000010000000
    0100180000000000000300000000000000000000000000000000000000000000
    FFEE}
end
)",
     true},
    {"extended",
     R"(object Form1: TForm1
  One = 1.000000000000000000
  Half = -0.500000000000000000
  Tenth = 0.100000000000000000
  Big = 123456789012.345678000000000000
  Tiny = 1E-30
  Huge = 1.5E300
  Third = 0.333333333333333333
end
)",
     true},
    {"single, currency, date",
     R"(object Form1: TForm1
  Ratio = 0.5s
  Pi = 3.1415927s
  Price = 12500c
  Debt = -99990000c
  When = 37987.5d
  Epoch = 0d
end
)",
     false},  // Free Pascal writes these three as extended values
    {"objects",
     R"(inherited Form2: TForm2
  Caption = 'Derived'
  inline Frame1: TFrame1 [0]
    Left = 8
    object Panel1: TPanel
      object Button1: TButton [2]
        Caption = 'OK'
      end
    end
  end
  object TObjectWithoutName
  end
  inherited Label1: TLabel
  end
end
)",
     true},
    {"null and item order",
     R"(object Form1: TForm1
  Value = Null
  Items = <
    item [1]
      Name = 'b'
    end
    item [300]
      Name = 'a'
    end>
end
)",
     false},  // Free Pascal knows neither
};

TEST(FormText, CanonicalFormsRoundTripUnchanged) {
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.name);
    const std::string text = Crlf(f.text);
    EXPECT_EQ(WriteFormText(Parse(text)), text);
    const std::string bin = ToBinary(text);
    EXPECT_EQ(ToText(bin), text);
    EXPECT_EQ(ToBinary(ToText(bin)), bin);
    // The tree read from the binary is the tree parsed from the text.
    TFormObject fromBin;
    TFormError e;
    ASSERT_TRUE(ReadFormBinary(bin, fromBin, e)) << e.ToString();
    EXPECT_EQ(fromBin, Parse(text));
  }
}

TEST(FormText, LongStringsAtTheLimits) {
  // 64 characters stay on the property line; 65 move to a line of their own, and a short
  // string up to 255 bytes turns into a long string above it.
  for (std::size_t n : {64u, 65u, 128u, 129u, 255u, 256u, 1000u}) {
    SCOPED_TRACE(n);
    TFormObject root;
    root.Name = "F";
    root.ClassName = "TF";
    root.SetProperty("S", TFormValue::String(std::string(n, 'a')));
    const std::string text = WriteFormText(root);
    const std::size_t lines = n <= 64 ? 0 : (n + 63) / 64;
    std::string expected = "object F: TF\r\n  S = ";
    if (lines == 0) {
      expected += "'" + std::string(n, 'a') + "'\r\n";
    } else {
      for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t len = std::min<std::size_t>(64, n - i * 64);
        expected += "\r\n    '" + std::string(len, 'a') + "'" + (i + 1 < lines ? " +" : "\r\n");
      }
    }
    expected += "end\r\n";
    EXPECT_EQ(text, expected);
    const std::string bin = ToBinary(text);
    EXPECT_EQ(static_cast<unsigned char>(bin[4 + 1 + 2 + 1 + 1 + 1 + 1]),
              n > 255 ? 12 : 6);  // TPF0, "TF", "F", "S", then the value type
    EXPECT_EQ(ToText(bin), text);
  }
}

TEST(FormBinary, IntegerAndStringWidthsAsTheOriginalWriter) {
  struct Case {
    const char* value;
    const char* bytes;  // value type byte and data
  } cases[] = {
      {"0", "02 00 "},
      {"-1", "02 FF "},
      {"127", "02 7F "},
      {"-128", "02 80 "},
      {"128", "03 80 00 "},
      {"-129", "03 7F FF "},
      {"32767", "03 FF 7F "},
      {"32768", "04 00 80 00 00 "},
      {"-32769", "04 FF 7F FF FF "},
      {"2147483647", "04 FF FF FF 7F "},
      {"2147483648", "13 00 00 00 80 00 00 00 00 "},
      {"$FF", "03 FF 00 "},
      {"'ab'", "06 02 61 62 "},
      {"'a' + 'b'", "06 02 61 62 "},
      {"#233", "12 01 00 00 00 E9 00 "},
      {"'a'#8364", "12 02 00 00 00 61 00 AC 20 "},
      {"abc", "07 03 61 62 63 "},
      {"True", "09 "},
      {"false", "08 "},
      {"NIL", "0D "},
      {"[a, bc]", "0B 01 61 02 62 63 00 "},
      {"{0102}", "0A 02 00 00 00 01 02 "},
      {"(1 'x')", "01 02 01 06 01 78 00 "},
      {"<item end>", "0E 01 00 00 "},
      {"<item [2] X = 1 end>", "0E 02 02 01 01 58 02 01 00 00 "},
      {"1.5", "05 00 00 00 00 00 00 00 C0 FF 3F "},
      {"1.5s", "0F 00 00 C0 3F "},
      {"15000c", "10 98 3A 00 00 00 00 00 00 "},
      {"2.5d", "11 00 00 00 00 00 00 04 40 "},
      {"Null", "00 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string bin = ToBinary(std::string("object A: T\n  P = ") + c.value + "\nend\n");
    // TPF0, class "T", name "A", property "P" come first; the property list and the
    // children list end with a zero each.
    const std::string prefix = std::string("TPF0\x01T\x01" "A\x01P", 10);
    ASSERT_GE(bin.size(), prefix.size() + 2);
    EXPECT_EQ(bin.substr(0, prefix.size()), prefix);
    EXPECT_EQ(Hex(bin.substr(prefix.size(), bin.size() - prefix.size() - 2)), c.bytes);
  }
}

TEST(FormText, ExtendedValuesKeepAll80Bits) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 3000; ++i) {
    TExtended80 e;
    const std::uint64_t mant = rng() | (1ull << 63);  // normal numbers carry the top bit
    const auto exp = static_cast<std::uint16_t>((rng() % 0x7FFE) + 1) | (i % 2 ? 0x8000 : 0);
    for (int k = 0; k < 8; ++k) e.Bytes[k] = static_cast<std::uint8_t>(mant >> (8 * k));
    e.Bytes[8] = static_cast<std::uint8_t>(exp);
    e.Bytes[9] = static_cast<std::uint8_t>(exp >> 8);
    const std::string text = FormValueToText(TFormValue::ExtendedBits(e));
    TFormObject root = Parse("object A: T\n  X = " + text + "\nend\n");
    ASSERT_EQ(root.Properties.size(), 1u);
    ASSERT_EQ(root.Properties[0].Value.Type, TValueType::vaExtended) << text;
    ASSERT_TRUE(root.Properties[0].Value.Ext == e) << text;
  }
  // Single and date values, likewise from their stored bits.
  for (float f : {0.1f, 1e-38f, 3.4e38f, -7.25f, 16777217.0f})
    EXPECT_EQ(Parse("object A: T\n X = " + FormValueToText(TFormValue::SingleValue(f)) + "\nend")
                  .Properties[0].Value.Single, f);
  for (double d : {0.1, 36526.999988426, 1e-300, -2.5})
    EXPECT_EQ(Parse("object A: T\n X = " + FormValueToText(TFormValue::Date(d)) + "\nend")
                  .Properties[0].Value.Double, d);
}

TEST(FormText, ParserAcceptsWhatRealFilesHold) {
  // LF and CR line ends, keywords in any case, '' escapes, '+' continuations over lines,
  // hexadecimal numbers and codes, blanks and tabs anywhere, a byte order mark, no final
  // line end, and binary data split oddly.
  const char* variants[] = {
      "OBJECT Form1 : TForm1\n\tCaption = 'Don''t'\n  Tag = $10\n  Data = { 0a0B\n 0C }\n  "
      "S = 'ab' +\n 'c'#$41\n  Items = < ITEM\n Name = 'x' END >\nEND",
      "\xEF\xBB\xBFobject Form1: TForm1\r  Caption = 'Don'#39't'\r  Tag = 16\r  Data = {0A0B0C}\r"
      "  S = 'abcA'\r  Items = <\r    item\r      Name = 'x'\r    end>\rend\r",
      "  \r\n object Form1: TForm1\r\n  Caption='Don'#39't'\r\n  Tag=16 Data={0A0B0C} S='abc'"
      "+'A' Items=<item Name='x' end>\r\nend\r\n\r\n",
  };
  const std::string expected = Crlf(R"(object Form1: TForm1
  Caption = 'Don'#39't'
  Tag = 16
  Data = {0A0B0C}
  S = 'abcA'
  Items = <
    item
      Name = 'x'
    end>
end
)");
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    EXPECT_EQ(WriteFormText(Parse(v)), expected);
  }
}

TEST(FormText, BytesAboveAsciiStayBytes) {
  // A string of a Windows code page keeps its bytes and stays a short string; a wide
  // character written as a code makes a wide string.
  const TFormObject root = Parse("object A: T\n  S = 'na\xEFve \x80'\n  W = 'na'#239've'\nend\n");
  EXPECT_EQ(root.Properties[0].Value.Type, TValueType::vaString);
  EXPECT_EQ(root.Properties[0].Value.Str, "na\xEFve \x80");
  EXPECT_EQ(root.Properties[1].Value.Type, TValueType::vaWString);
  EXPECT_EQ(root.Properties[1].Value.WStr, u"na\u00EFve");
  // A UTF-8 string is written as the wide string it stands for.
  EXPECT_EQ(FormValueToText(TFormValue::Utf8String("Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80")),
            "'Stra'#223'e '#8364' '#55357#56832");
}

TEST(FormTree, BuiltInCodeRoundTripsThroughBinaryExactly) {
  TFormObject root;
  root.Kind = TFormObjectKind::Inherited;
  root.Name = "kstDemo";
  root.ClassName = "TkstDemo";
  root.SetProperty("I8", TFormValue::Integer(5));
  root.SetProperty("I64Small", TFormValue::IntegerOf(TValueType::vaInt64, 5));
  root.SetProperty("I32Small", TFormValue::IntegerOf(TValueType::vaInt32, -1));
  root.SetProperty("Ext", TFormValue::Extended(2.75L));
  root.SetProperty("Sgl", TFormValue::SingleValue(0.25f));
  root.SetProperty("Cur", TFormValue::Currency(12.3456));
  root.SetProperty("Dt", TFormValue::Date(40000.25));
  root.SetProperty("LStrShort", [] {
    TFormValue v = TFormValue::String("short");
    v.Type = TValueType::vaLString;
    return v;
  }());
  root.SetProperty("W", TFormValue::WideString(u"abc"));
  root.SetProperty("U", TFormValue::Utf8String("\xC3\xA9"));
  root.SetProperty("Id", TFormValue::Ident("clRed"));
  root.SetProperty("B", TFormValue::Boolean(true));
  root.SetProperty("N", TFormValue::Nil());
  root.SetProperty("Nul", TFormValue::Null());
  root.SetProperty("Set", TFormValue::SetOf({"a", "b"}));
  root.SetProperty("ExtraInfo.StrPairs.Strings", TFormValue::Strings({"App.Group=Tools", "Hooker=1"}));
  TFormCollectionItem item;
  item.Order = TFormValue::Integer(7);
  item.Properties.push_back({"Name", TFormValue::String("Open")});
  root.SetProperty("Commands", TFormValue::Collection({item, TFormCollectionItem{}}));
  root.SetProperty("Bin", TFormValue::Binary(std::string("\0\1\2", 3)));
  TFormObject child;
  child.Kind = TFormObjectKind::Inline;
  child.Name = "Frame1";
  child.ClassName = "TFrame1";
  child.ChildPos = TFormValue::Integer(3);
  root.Children.push_back(child);

  const std::string bin = WriteFormBinary(root);
  TFormObject back;
  TFormError e;
  ASSERT_TRUE(ReadFormBinary(bin, back, e)) << e.ToString();
  EXPECT_EQ(back, root);
  EXPECT_EQ(WriteFormBinary(back), bin);
  EXPECT_EQ(root.FindProperty("extrainfo.strpairs.strings")->Value.List.size(), 2u);
  std::vector<std::string> lines;
  ASSERT_TRUE(root.FindProperty("ExtraInfo.StrPairs.Strings")->Value.AsStrings(lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"App.Group=Tools", "Hooker=1"}));
  EXPECT_EQ(root.FindProperty("Cur")->Value.Int, 123456);
  EXPECT_EQ(root.FindChild("frame1"), &root.Children[0]);

  // Through text, the kinds that text cannot tell apart take the writer's choice: the
  // widths of integers, short for long, wide or short for UTF-8. The rest is exact.
  TFormObject viaText = Parse(WriteFormText(root));
  EXPECT_EQ(viaText.FindProperty("I64Small")->Value, TFormValue::Integer(5));
  EXPECT_EQ(viaText.FindProperty("LStrShort")->Value, TFormValue::String("short"));
  EXPECT_EQ(viaText.FindProperty("W")->Value, TFormValue::String("abc"));
  EXPECT_EQ(viaText.FindProperty("U")->Value, TFormValue::WideString(u"\u00E9"));
  for (const char* same : {"Ext", "Sgl", "Cur", "Dt", "Id", "Nul", "Set", "Commands", "Bin"})
    EXPECT_EQ(viaText.FindProperty(same)->Value, root.FindProperty(same)->Value) << same;
  EXPECT_EQ(viaText.Children, root.Children);
}

TEST(FormDetect, TellsTextBinaryAndOther) {
  const std::string bin = ToBinary("object A: TA\nend\n");
  const std::string res = WriteFormResource(Parse("object A: TA\nend\n"));
  struct Case {
    std::string bytes;
    TFormFormat format;
  } cases[] = {
      {"object A: TA\r\nend\r\n", TFormFormat::Text},
      {"  \r\n\tINHERITED A: TA\nend", TFormFormat::Text},
      {"inline A: TA end", TFormFormat::Text},
      {"\xEF\xBB\xBFobject A: TA end", TFormFormat::Text},
      {bin, TFormFormat::Binary},
      {res, TFormFormat::Binary},
      {"objection", TFormFormat::Unknown},
      {"unit Main;", TFormFormat::Unknown},
      {"", TFormFormat::Unknown},
      {"TPF", TFormFormat::Unknown},
      {res.substr(0, 8), TFormFormat::Unknown},  // a header cut short
      {std::string("\xFF\x0A\x00NAME", 7), TFormFormat::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectFormFormat(c.bytes), c.format) << c.bytes;
}

TEST(FormBinary, ResourceHeaderIsReadAndWritten) {
  const TFormObject root = Parse("object Form1: TForm1\n  Tag = 1\nend\n");
  const std::string body = WriteFormBinary(root);
  const std::string res = WriteFormResource(root);
  // FF, type 10, "TFORM1", 0, flags 1030, size, then the form.
  std::string expected("\xFF\x0A\x00TFORM1\x00\x30\x10", 12);
  expected += static_cast<char>(body.size());
  expected += std::string(3, '\0');
  EXPECT_EQ(res, expected + body);
  TFormObject back;
  TFormError e;
  TFormResourceHeader h;
  bool has = false;
  ASSERT_TRUE(ReadFormBinary(res, back, e, &h, &has)) << e.ToString();
  EXPECT_TRUE(has);
  EXPECT_EQ(h.Name, "TFORM1");
  EXPECT_EQ(h.Flags, 0x1030);
  EXPECT_EQ(back, root);
  EXPECT_EQ(ToText(res), ToText(body));
  EXPECT_EQ(WriteFormResource(back, &h), res);
}

TEST(FormText, ErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    int line, column;
    const char* message;
  } cases[] = {
      {"object A: TA\n  X 5\nend\n", 2, 5, "Expected '='"},
      {"object A: TA\r\n  S = 'abc\r\nend\r\n", 2, 7, "Unterminated string"},
      {"object A: TA\n  B = {0A1}\nend\n", 2, 10, "Odd number of hexadecimal digits"},
      {"object A: TA\n  B = {0A G0}\nend\n", 2, 11, "Invalid character in binary data"},
      {"object A: TA\n  B = {0G}\nend\n", 2, 9, "Invalid character in binary data"},
      {"object A: TA\n  L = (1\n   2\n", 2, 7, "Unterminated list"},
      {"object : TA\nend\n", 1, 8, "Expected an object name or class name"},
      {"object A: TA\n  X = 99999999999999999999\nend\n", 2, 7, "Integer out of range"},
      {"object A: TA\n  X = 1\n", 3, 1, "Missing 'end' of object A"},
      {"object A: TA\nend\nobject B: TB\nend\n", 3, 1, "Text after the end of the form"},
      {"object A: TA\n  X = #70000\nend\n", 2, 7, "Character code out of range"},
      {"object A: TA\n  S = 'a' + 5\nend\n", 2, 13, "Expected a string after '+'"},
      {"object A: TA\n  S = [a, 1]\nend\n", 2, 11, "Expected a set element"},
      {"object A: TA\n  C = <\n    item X = 1\n", 2, 7, "Unterminated collection item"},
      {"object A: TA\n  C = <thing>\nend\n", 2, 8, "Expected 'item' or '>'"},
      {"object A: TA\n  X = ;\nend\n", 2, 7, "Expected a value"},
      {"object A: TA\n  X = 1.5e\nend\n", 2, 7, "Invalid floating point number"},
      {"object A: TA\n  X = 1e5000\nend\n", 2, 7, "Floating point number out of range"},
      {"object A: TA\n  X = 1e39s\nend\n", 2, 7, "Floating point number out of range"},
      {"object A: TA\n  X = 12ab\nend\n", 2, 9, "Invalid number"},
      {"object A: TA [x]\nend\n", 1, 15, "Expected an integer child position"},
      {"object A: TA\n  C = <item [4294967296] end>\nend\n", 2, 13, "Item order out of range"},
      {"form A: TA\nend\n", 1, 1, "Expected 'object', 'inherited' or 'inline'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TFormObject root;
    TFormError e;
    ASSERT_FALSE(ParseFormText(c.text, root, e));
    EXPECT_EQ(e.Line, c.line) << e.ToString();
    EXPECT_EQ(e.Column, c.column) << e.ToString();
    EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.ToString();
    std::string bin, err;
    EXPECT_FALSE(ObjectTextToBinary(c.text, bin, err));
    EXPECT_EQ(err.rfind("line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ", 0), 0u)
        << err;
  }
}

TEST(FormBinary, TruncatedDataFailsWithAnOffsetAtEveryCut) {
  for (const auto& f : kForms) {
    const std::string b = ToBinary(Crlf(f.text));
    const std::string res = WriteFormResource(Parse(Crlf(f.text)));
    for (const std::string* whole : {&b, &res}) {
      for (std::size_t n = 0; n < whole->size(); ++n) {
        TFormObject root;
        TFormError e;
        ASSERT_FALSE(ReadFormBinary(whole->substr(0, n), root, e)) << f.name << " cut at " << n;
        EXPECT_GE(e.Offset, 0);
        EXPECT_LE(e.Offset, static_cast<std::int64_t>(n));
      }
    }
  }
}

TEST(FormBinary, CorruptDataNamesTheOffset) {
  const std::string good = ToBinary("object A: T\n  S = 'x'\nend\n");
  // TPF0 01 'T' 01 'A' 01 'S' 06 01 'x' 00 00 -- the value type is at offset 10.
  struct Case {
    std::string bytes;
    std::int64_t offset;
    const char* message;
  } cases[] = {
      {good.substr(0, 10) + "\x30" + good.substr(11), 10, "Unknown value type 48"},
      {good.substr(0, 10) + std::string("\x0C\xF0\xFF\xFF\xFF", 5) + "x" + std::string(2, '\0'), 11,
       "runs past the end"},
      {good.substr(0, 10) + std::string("\x12\x00\x00\x00\x40", 5) + "xx", 11, "runs past the end"},
      {good.substr(0, 10) + std::string("\x0A\x10\x00\x00\x00", 5) + "xx", 11, "runs past the end"},
      {"TPFX" + good.substr(4), 0, "signature TPF0 missing"},
      {"TPF0\xF8\x01T\x01" "A" + std::string(2, '\0'), 4, "Invalid object flags"},
      {"TPF0\xF2\x06\x01T", 5, "Expected an integer for child position"},
      {"TPF0\x00\x01" "A" + std::string(2, '\0'), 4, "Empty class name"},
      {std::string("\xFF\x0A\x00NAME\x00\x30\x10\x00\x00\x00\x00TPFX", 18), 0, "Invalid resource header"},
      {std::string("TPF0\x01T\x01" "A\x01" "C\x0E\x01\x01P\x02\x01\x00\x05", 18), 17, "Expected the start of a collection item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    TFormObject root;
    TFormError e;
    ASSERT_FALSE(ReadFormBinary(c.bytes, root, e));
    EXPECT_EQ(e.Offset, c.offset) << e.ToString();
    EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.ToString();
    std::string text, err;
    EXPECT_FALSE(ObjectBinaryToText(c.bytes, text, err));
    EXPECT_EQ(err.rfind("offset " + std::to_string(c.offset) + ": ", 0), 0u) << err;
  }
}

namespace {

// A short string of the binary form: its length byte, then its bytes.
std::string Short(std::string_view s) { return static_cast<char>(s.size()) + std::string(s); }

// TPF0, a root object of class TForm1 named Form1 holding the given property bytes, and the
// ends of its property and child lists.
std::string FormWith(std::string_view properties) {
  return "TPF0" + Short("TForm1") + Short("Form1") + std::string(properties) + std::string(2, '\0');
}

// Where the properties of FormWith start.
constexpr std::int64_t kFirstProperty = 4 + 7 + 6;

std::string LE(std::uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

}  // namespace

// Names go into the text form as they are, so only names the text parser reads back as the
// same names are accepted; numbers likewise must be ones the text form can write.
TEST(FormBinary, NamesAndNumbersThatTextCannotHoldAreRefused) {
  const std::string one = "\x02\x01";  // vaInt8 1
  const std::string inf80("\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x7F", 10);
  struct Case {
    std::string bytes;
    std::int64_t offset;  // -1: the form is fine and converts to text that reads back
    const char* message;
  } cases[] = {
      // An empty identifier: its text "Ratio = " would take the next line's "end" as the value.
      {FormWith(Short("Ratio") + std::string("\x07\x00", 2)), kFirstProperty + 6,
       "Identifier '' cannot be written as form text"},
      {FormWith(Short("Ra\x07tio") + one), kFirstProperty, "Property name 'Ra#7tio' cannot"},
      {FormWith(Short("Ra tio") + one), kFirstProperty, "Property name 'Ra tio' cannot"},
      {FormWith(Short("a=b") + one), kFirstProperty, "Property name 'a=b' cannot"},
      {FormWith(Short("Ra\xFFtio") + one), kFirstProperty, "Property name 'Ra#255tio' cannot"},
      {FormWith(Short("Font..Style") + one), kFirstProperty, "Property name 'Font..Style'"},
      {FormWith(Short(".Style") + one), kFirstProperty, "Property name '.Style'"},
      {FormWith(Short("9Lives") + one), kFirstProperty, "Property name '9Lives'"},
      {FormWith(Short("Tag") + one + Short("end") + one), kFirstProperty + 6,
       "Property name 'end' cannot be written as form text: it would read as the keyword 'end'"},
      {FormWith(Short("Object.Tag") + one), kFirstProperty, "the keyword 'Object'"},
      {FormWith(Short("INHERITED") + one), kFirstProperty, "the keyword 'INHERITED'"},
      {"TPF0" + Short("T Form") + Short("Form1") + std::string(2, '\0'), 4,
       "Class name 'T Form' cannot be written as form text"},
      {"TPF0" + Short("TForm1") + Short("Form 1") + std::string(2, '\0'), 11,
       "Object name 'Form 1' cannot be written as form text"},
      {FormWith(Short("Style") + "\x0B" + Short("fsBold") + Short("fs Italic") + '\0'),
       kFirstProperty + 14, "Set element 'fs Italic' cannot"},
      {FormWith(Short("Link") + "\x07" + Short("True.Next")), kFirstProperty + 5,
       "Identifier 'True.Next' cannot"},
      {FormWith(Short("Link") + "\x07" + Short("Data.")), kFirstProperty + 5, "Identifier 'Data.'"},
      {FormWith(Short("Ratio") + "\x05" + inf80), kFirstProperty + 6,
       "Floating point value that is not a number or infinite"},
      {FormWith(Short("Ratio") + "\x0F" + LE(0x7FC00000, 4)), kFirstProperty + 6, "not a number"},
      {FormWith(Short("When") + "\x11" + LE(0xFFF0000000000000ull, 8)), kFirstProperty + 5,
       "not a number or infinite"},
      // In a collection item only "end" closes the list: "Object" is an ordinary name there.
      {FormWith(Short("Items") + "\x0E\x01" + Short("end") + one + std::string(2, '\0')),
       kFirstProperty + 8, "the keyword 'end'"},
      {FormWith(Short("Items") + "\x0E\x01" + Short("Object") + one + std::string(2, '\0')), -1, ""},
      // Identifiers that are the words True, False, nil and Null read back as those values.
      {FormWith(Short("Link") + "\x07" + Short("nil") + Short("Other") + "\x07" +
                Short("DataModule1.Table_1")),
       -1, ""},
      {FormWith(Short("Font.Style") + "\x0B" + Short("fsBold") + '\0' + Short("_x9") + "\x05" +
                std::string(10, '\0')),
       -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    TFormObject root;
    TFormError e;
    std::string text, err;
    if (c.offset < 0) {
      ASSERT_TRUE(ReadFormBinary(c.bytes, root, e)) << e.ToString();
      ASSERT_TRUE(ObjectBinaryToText(c.bytes, text, err)) << err;
      TFormObject back;
      EXPECT_TRUE(ParseFormText(text, back, e)) << e.ToString() << "\n" << text;
      continue;
    }
    ASSERT_FALSE(ReadFormBinary(c.bytes, root, e));
    EXPECT_EQ(e.Offset, c.offset) << e.ToString();
    EXPECT_NE(e.Message.find(c.message), std::string::npos) << e.ToString();
    EXPECT_FALSE(ObjectBinaryToText(c.bytes, text, err));
    EXPECT_EQ(text, "");
  }
}

// A file holds one form: what follows it is an error of the exact read (the one for whole
// files), and the resource header's declared size says where the form ends.
TEST(FormBinary, ExactReadRefusesWhatLiesAfterTheForm) {
  const TFormObject root = Parse("object Form1: TForm1\n  Tag = 1\nend\n");
  const std::string bare = WriteFormBinary(root);
  const std::string res = WriteFormResource(root);
  const std::size_t header = res.size() - bare.size();  // the size field is just before TPF0
  const auto declaring = [&](std::uint32_t size, std::string_view tail = {}) {
    return res.substr(0, header - 4) + LE(size, 4) + bare + std::string(tail);
  };
  std::mt19937 rng(11);
  std::string noise(100 * 1024, '\0');
  for (char& ch : noise) ch = static_cast<char>(rng());
  struct Case {
    std::string bytes;
    std::int64_t offset;  // -1: the exact read succeeds
    std::string message;
  } cases[] = {
      {bare, -1, ""},
      {res, -1, ""},
      {bare + "x", static_cast<std::int64_t>(bare.size()), "1 byte after the end of the form"},
      {bare + noise, static_cast<std::int64_t>(bare.size()), "102400 bytes after the end of the form"},
      {res + std::string(3, '\0'), static_cast<std::int64_t>(res.size()), "3 bytes after the end of the form"},
      {declaring(static_cast<std::uint32_t>(bare.size() + 2), "zz"),
       static_cast<std::int64_t>(res.size()),
       "The form ends 2 bytes before the " + std::to_string(bare.size() + 2) +
           " bytes its resource header declares"},
      {declaring(static_cast<std::uint32_t>(bare.size() - 1)), static_cast<std::int64_t>(header - 4),
       "The form runs past the " + std::to_string(bare.size() - 1) +
           " bytes its resource header declares: it takes " + std::to_string(bare.size()) + " bytes"},
      {declaring(static_cast<std::uint32_t>(bare.size() + 9)), static_cast<std::int64_t>(res.size()),
       "Data ends before the " + std::to_string(bare.size() + 9) +
           " bytes its resource header declares (truncated?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TFormObject got;
    TFormError e;
    // The plain read looks no further than the form.
    EXPECT_TRUE(ReadFormBinary(c.bytes, got, e)) << e.ToString();
    EXPECT_EQ(ReadFormBinaryExact(c.bytes, got, e), c.offset < 0) << e.ToString();
    if (c.offset >= 0) {
      EXPECT_EQ(e.Offset, c.offset);
      EXPECT_EQ(e.Message, c.message);
    } else {
      EXPECT_EQ(got, root);
    }
  }
}

TEST(FormBadInput, DeepNestingIsRefusedNotFollowed) {
  const int deep = 100000;
  TFormObject root;
  TFormError e;
  std::string lists = "object A: T\n  X = " + std::string(deep, '(') + std::string(deep, ')') + "\nend\n";
  EXPECT_FALSE(ParseFormText(lists, root, e));
  EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);
  std::string objects;
  for (int i = 0; i < deep; ++i) objects += "object A: T\n";
  EXPECT_FALSE(ParseFormText(objects, root, e));
  EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);
  std::string collections = "object A: T\n  X = ";
  for (int i = 0; i < deep; ++i) collections += "<item X = ";
  EXPECT_FALSE(ParseFormText(collections, root, e));
  EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);

  const std::string head("TPF0\x01T\x01" "A\x01X", 10);  // property X, then lists
  EXPECT_FALSE(ReadFormBinary(head + std::string(deep, '\x01'), root, e));
  EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);
  std::string binObjects = "TPF0";
  for (int i = 0; i < deep; ++i) binObjects += std::string("\x01T\x01" "A\x00", 5);
  EXPECT_FALSE(ReadFormBinary(binObjects, root, e));
  EXPECT_NE(e.Message.find("nested too deeply"), std::string::npos);

  // Nesting within the bound works both ways.
  const int ok = kMaxFormNesting - 2;
  const std::string fine = "object A: T\n  X = " + std::string(ok, '(') + "1" + std::string(ok, ')') + "\nend\n";
  const std::string bin = ToBinary(fine);
  EXPECT_EQ(ToBinary(ToText(bin)), bin);
}

// A byte of the stream can stand for a value of a few hundred bytes in memory: a million
// of them in a megabyte are refused with a message, not followed into gigabytes.
TEST(FormBadInput, ValuesFarBeyondTheSizeOfTheDataAreRefused) {
  const std::size_t n = 1'000'000;
  const std::string head("TPF0\x01T\x01" "A\x01X", 10);
  std::string list = head + '\x01' + std::string(n, '\x0D') + std::string(3, '\0');  // (nil nil ...)
  std::string items = head + '\x0E';  // a collection of empty items
  for (std::size_t i = 0; i < n / 2; ++i) items += std::string("\x01\x00", 2);
  items += std::string(3, '\0');
  for (const std::string* bytes : {&list, &items}) {
    TFormObject root;
    TFormError e;
    EXPECT_FALSE(ReadFormBinary(*bytes, root, e));
    EXPECT_NE(e.Message.find("more values than its size allows"), std::string::npos) << e.ToString();
    std::string text, error;
    EXPECT_FALSE(ObjectBinaryToText(*bytes, text, error));
    EXPECT_NE(error.find("more values than its size allows"), std::string::npos) << error;
  }
  // The same values in a form of their own size read as before.
  const std::string few = head + '\x01' + std::string(1000, '\x0D') + std::string(3, '\0');
  EXPECT_EQ(ToBinary(ToText(few)), few);

  // Nested 500 deep, each value of a list is a line of a thousand blanks: its text would be
  // thousands of times the size of the form, and is refused as it outgrows the same budget.
  const int deep = 500;
  const std::string nested = head + std::string(deep, '\x01') + std::string(300'000, '\x0D') +
                             std::string(deep + 3, '\0');
  std::string nestedText, nestedError;
  EXPECT_FALSE(ObjectBinaryToText(nested, nestedText, nestedError));
  EXPECT_NE(nestedError.find("text would be larger than its size allows"), std::string::npos)
      << nestedError;
  EXPECT_TRUE(nestedText.empty());

  // In text a value of a list takes two bytes: "1 " or "()". Three hundred thousand of them
  // are refused as well, at the place reached, and a thousand read as before.
  const auto textForm = [](std::string_view value, std::size_t count) {
    std::string t = "object A: T\r\n  Tag = 1\r\n  X = (";
    for (std::size_t i = 0; i < count; ++i) t += value;
    return t + ")\r\nend\r\n";
  };
  for (const std::string_view value : {"1 ", "()"}) {
    SCOPED_TRACE(value);
    const std::string text = textForm(value, 300'000);
    TFormObject root;
    TFormError e;
    EXPECT_FALSE(ParseFormText(text, root, e));
    EXPECT_NE(e.Message.find("more values than its size allows"), std::string::npos) << e.ToString();
    EXPECT_EQ(e.Line, 3);
    EXPECT_GT(e.Column, 100);
    std::string binary, error;
    EXPECT_FALSE(ObjectTextToBinary(text, binary, error));
    EXPECT_NE(error.find("line 3, column"), std::string::npos) << error;
    EXPECT_NE(error.find("more values than its size allows"), std::string::npos) << error;
    const std::string small = textForm(value, 1000);
    EXPECT_TRUE(ObjectTextToBinary(small, binary, error)) << error;
    EXPECT_EQ(ToText(binary), ToText(ToBinary(small)));
  }
}

// Converting object by object gives the same bytes as reading the whole tree and writing it.
TEST(FormStreaming, ConversionsMatchTheTree) {
  for (const auto& f : kForms) {
    SCOPED_TRACE(f.text);
    const std::string text = Crlf(f.text);
    TFormObject root;
    TFormError e;
    ASSERT_TRUE(ParseFormText(text, root, e)) << e.ToString();
    std::string bin;
    ASSERT_TRUE(ConvertFormTextToBinary(text, bin, e, false)) << e.ToString();
    EXPECT_EQ(bin, WriteFormBinary(root));
    std::string res;
    ASSERT_TRUE(ConvertFormTextToBinary(text, res, e, true)) << e.ToString();
    EXPECT_EQ(res, WriteFormResource(root));
    std::string back;
    bool hasHeader = false;
    TFormResourceHeader h;
    ASSERT_TRUE(ConvertFormBinaryToText(res, back, e, true, &h, &hasHeader)) << e.ToString();
    EXPECT_TRUE(hasHeader);
    EXPECT_EQ(h.Name, UpperCase(root.ClassName));
    EXPECT_EQ(back, WriteFormText(root));
    EXPECT_FALSE(ConvertFormBinaryToText(res + "x", back, e, true));
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(CheckFormText(text, e));
  }
}

// The conversions write values as they read them, without the tree; on damaged input too
// they must agree with reading the tree and writing it: the same bytes when it reads, the
// same error at the same place when it does not. CheckFormText is the same parse again.
TEST(FormStreaming, ConversionsAgreeWithTheTreeOnDamagedInput) {
  std::mt19937 rng(11);
  const auto damage = [&](std::string s) {
    for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n && !s.empty(); ++k) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s.erase(at, 1 + rng() % 4); break;
        default: s.insert(at, 1, "'#+()<>[]{}.=,$-1aE9\r\n "[rng() % 24]); break;
      }
    }
    return s;
  };
  // Names at the limit of 255 characters, where damage makes them one longer or shorter.
  const std::string n255(255, 'n');
  const std::string limits = Crlf("object " + n255 + ": T" + n255 + "\n  " + n255 + " = " + n255 +
                                  "\n  A." + n255.substr(2) + " = [" + n255 + "]\nend\n");
  int read = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::size_t pick = static_cast<std::size_t>(i) % (std::size(kForms) + 1);
    const std::string text = damage(pick < std::size(kForms) ? Crlf(kForms[pick].text) : limits);
    TFormObject root;
    TFormError treeError, error;
    const bool ok = ParseFormText(text, root, treeError);
    std::string bin;
    ASSERT_EQ(ConvertFormTextToBinary(text, bin, error, i % 2 == 1), ok) << text;
    if (ok) {
      ++read;
      EXPECT_EQ(bin, i % 2 ? WriteFormResource(root) : WriteFormBinary(root)) << text;
    } else {
      EXPECT_EQ(error.ToString(), treeError.ToString()) << text;
      EXPECT_TRUE(bin.empty());
    }
    EXPECT_EQ(CheckFormText(text, error), ok) << text;
    if (!ok) {
      EXPECT_EQ(error.ToString(), treeError.ToString()) << text;
    }

    const std::string bytes = damage(ToBinary(Crlf(kForms[(i + 3) % std::size(kForms)].text)));
    const bool binOk = ReadFormBinaryExact(bytes, root, treeError);
    std::string back;
    ASSERT_EQ(ConvertFormBinaryToText(bytes, back, error, true), binOk) << Hex(bytes);
    if (binOk) {
      ++read;
      EXPECT_EQ(back, WriteFormText(root)) << Hex(bytes);
    } else {
      EXPECT_EQ(error.ToString(), treeError.ToString()) << Hex(bytes);
    }
  }
  EXPECT_GT(read, 100);  // damage that still reads is compared too
}

TEST(FormBadInput, HugeStringsAndBinaryRoundTrip) {
  std::string big(3'000'000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>(i % 256);
  TFormObject root;
  root.Name = "A";
  root.ClassName = "T";
  root.SetProperty("S", TFormValue::String(big));
  root.SetProperty("B", TFormValue::Binary(big));
  const std::string bin = WriteFormBinary(root);
  const std::string text = ToText(bin);
  EXPECT_EQ(ToBinary(text), bin);
}

TEST(FormBadInput, RandomBytesNeverCrash) {
  std::mt19937 rng(7);
  const std::string seed = ToBinary(Crlf(kForms[4].text));
  for (int i = 0; i < 3000; ++i) {
    std::string b = seed;
    for (int k = 0; k < 1 + i % 4; ++k) b[rng() % b.size()] = static_cast<char>(rng());
    TFormObject root;
    TFormError e;
    if (ReadFormBinary(b, root, e)) {
      // Whatever reads must write and read back to the same tree, and go to text that
      // reads back.
      TFormObject again;
      ASSERT_TRUE(ReadFormBinary(WriteFormBinary(root), again, e)) << e.ToString();
      ASSERT_TRUE(ParseFormText(WriteFormText(root), again, e)) << e.ToString() << "\n" << Hex(b);
    } else {
      EXPECT_GE(e.Offset, 0);
    }
    std::string t = Crlf(kForms[i % std::size(kForms)].text);
    t[rng() % t.size()] = static_cast<char>(rng());
    if (!ParseFormText(t, root, e)) {
      EXPECT_GT(e.Line, 0);
    }
  }
}

// ---- cross-check with Free Pascal -------------------------------------------------------

using kst::test::Slurp;
using kst::test::TempDir;

TEST(FormFpcCrossCheck, SameBinaryAsFreePascal) {
  const std::string fpc = KST_FPCFORM;
  if (fpc.empty() || !FileExists(fpc)) GTEST_SKIP() << "Free Pascal is not installed";
  TempDir dir;
  int compared = 0;
  for (const auto& f : kForms) {
    if (!f.fpcComparable) continue;
    SCOPED_TRACE(f.name);
    const std::string text = Crlf(f.text);
    ASSERT_TRUE(WriteFileAtomic(dir / "in.dfm", text));
    for (const char* mode : {"t2b", "t2r"}) {
      const std::string cmd = fpc + " " + mode + " '" + (dir / "in.dfm") + "' '" + (dir / "out.bin") + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
      const std::string theirs = Slurp(dir / "out.bin");
      std::string ours, err;
      ASSERT_TRUE(std::string(mode) == "t2b" ? ObjectTextToBinary(text, ours, err)
                                             : ObjectTextToResource(text, ours, err))
          << err;
      EXPECT_EQ(Hex(ours), Hex(theirs)) << mode;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
