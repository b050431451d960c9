// The binary form: reader and writer. Every length in the stream is checked against the
// bytes that remain before anything is allocated, and nesting is bounded, so truncated,
// corrupt or hostile data ends in an error naming the offset, never in a crash.
//
// The reader also refuses what the text form could not give back: names that are not
// identifiers (or that the text parser would take for a keyword) and floating point values
// that are not finite. A form that reads is therefore always one that converts to text and
// back.
#include <cmath>
#include <cstring>

#include "KstForms.h"
#include "KstFormsInternal.h"
#include "KstStrings.h"

namespace kst {

namespace {

using namespace forms_detail;

// Only ASCII letters and '_' pass, so a byte of 128 or more, whether char is signed or not, never
// starts or continues a name; the reader therefore refuses any non-ASCII name.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// A name as the text form writes it: a letter or "_", then letters, digits or "_".
bool IsIdentifier(std::string_view s) {
  // An empty name fails here. The loop then checks s[0] again with IsIdentChar, which every start
  // character also passes.
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Identifiers joined by dots: "Font.Style", "DataModule1.Table1".
bool IsDottedName(std::string_view s) {
  // Each pass checks the text up to the next dot, then drops it and the dot. For "Font.Style" the
  // first pass checks "Font" and the second checks "Style" with npos, so it takes the rest. An
  // empty part, as in "a..b", ".a" or "a.", fails IsIdentifier.
  for (;;) {
    const std::size_t dot = s.find('.');
    if (!IsIdentifier(s.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

// With no dot, find gives npos and substr keeps the whole string.
std::string_view FirstPart(std::string_view s) { return s.substr(0, s.find('.')); }

// A name for a message: printable ASCII as it is, every other byte as #nnn.
std::string ShownName(std::string_view s) {
  // The quote itself goes out as a number so it cannot be taken for the closing quote: "a'b" shows
  // as 'a#39b' and a byte 200 as #200.
  std::string r = "'";
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\'')
      r += static_cast<char>(c);
    else
      r += "#" + std::to_string(c);
  }
  return r + "'";
}

// Keeps a view of the whole input and a cursor p_. Each read checks what remains, then advances.
// On any failure, Fail records a message and offset in err_ and returns false, and every caller
// returns at once, so the first failure is the one reported. One reader serves either ReadObject
// or ObjectToText.
class BinaryReader {
 public:
  BinaryReader(std::string_view data, std::size_t start)
      : d_(data), p_(start), budget_(HoldBudget(data.size())) {}

  // depth is 0 for the root and grows by one per child object. A value list or collection also
  // passes it down, so both count against kMaxFormNesting.
  bool ReadObject(TFormObject& obj, int depth) {
    if (depth > kMaxFormNesting) return Fail(p_, "Objects nested too deeply");
    // The flags byte's own offset, kept for the error message.
    const std::size_t at = p_;
    std::uint8_t b = 0;
    if (!Peek(b, "object")) return false;
    // A byte whose top four bits are all set is always taken as a flags prefix, never as the
    // length byte of a class name. Any other byte is that length byte and is left for
    // ReadShortString.
    if ((b & 0xF0) == 0xF0) {
      ++p_;
      const std::uint8_t flags = b & 0x0F;
      // Bit 1: inherited, 2: child position, 4: inline; inherited and inline exclude
      // each other, and a flags byte without flags is never written.
      if (flags == 0 || (flags & 8) || (flags & 5) == 5)
        return Fail(at, "Invalid object flags $" + IntToHex(b, 2));
      obj.Kind = (flags & 1)   ? TFormObjectKind::Inherited
                 : (flags & 4) ? TFormObjectKind::Inline
                               : TFormObjectKind::Object;
      if (flags & 2) {
        TFormValue pos;
        // The whole TFormValue is kept, type included, so BinaryWriter::IntegerValue can write it
        // back at the width it was read.
        if (!ReadIntegerValue(pos, "child position")) return false;
        obj.ChildPos = std::move(pos);
      }
    }
    const std::size_t classAt = p_;
    if (!ReadShortString(obj.ClassName, "class name")) return false;
    // The empty string consumed only its zero length byte, so p_ - 1 points at that byte.
    if (obj.ClassName.empty()) return Fail(p_ - 1, "Empty class name");
    if (!IsIdentifier(obj.ClassName)) return NotAnIdentifier(classAt, "Class name", obj.ClassName);
    const std::size_t nameAt = p_;
    // The object name may be empty, for an unnamed object. Only a non-empty name must be an
    // identifier.
    if (!ReadShortString(obj.Name, "object name")) return false;
    if (!obj.Name.empty() && !IsIdentifier(obj.Name))
      return NotAnIdentifier(nameAt, "Object name", obj.Name);
    // inItem is false: at object level a property whose first part is "object", "inherited" or
    // "inline" would read back as a child, so PropertyName refuses it.
    if (!ReadProperties(obj.Properties, depth, false)) return false;
    for (;;) {
      // After the properties, a zero byte ends the object. Any other byte starts a child, whose
      // own flags or class name byte ReadObject reads.
      if (!Peek(b, "child object or end of object")) return false;
      if (b == 0) {
        ++p_;
        return true;
      }
      // The child is counted against the budget before it is added, so a long run of children
      // fails before memory grows.
      if (!Hold(sizeof(TFormObject))) return false;
      obj.Children.emplace_back();
      if (!ReadObject(obj.Children.back(), depth + 1)) return false;
    }
  }

  // The same reading, with each object, property and value written to o as text the moment
  // it is read: nothing is held. Every check of ReadObject is made here too, in the same
  // order, and Hold counts what the tree would hold while an object's properties are read,
  // so that what converts also reads as a tree and what does not fails the same way.
  bool ObjectToText(OutBuf& o, int depth) {
    // Example: flags 0xF2 with position 3, name Button1 and class TButton gives the line "object
    // Button1: TButton [3]".
    if (depth > kMaxFormNesting) return Fail(p_, "Objects nested too deeply");
    const std::size_t at = p_;
    std::uint8_t b = 0;
    if (!Peek(b, "object")) return false;
    TFormObjectKind kind = TFormObjectKind::Object;
    bool hasPos = false;
    std::int64_t pos = 0;
    if ((b & 0xF0) == 0xF0) {
      ++p_;
      const std::uint8_t flags = b & 0x0F;
      if (flags == 0 || (flags & 8) || (flags & 5) == 5)
        return Fail(at, "Invalid object flags $" + IntToHex(b, 2));
      kind = (flags & 1)   ? TFormObjectKind::Inherited
             : (flags & 4) ? TFormObjectKind::Inline
                           : TFormObjectKind::Object;
      if (flags & 2) {
        // Only the number is needed for text, so the TFormValue that ReadIntegerValue builds is
        // skipped.
        if (!ReadInteger(pos, "child position")) return false;
        hasPos = true;
      }
    }
    const std::size_t classAt = p_;
    std::string_view className, name;
    if (!ReadShortString(className, "class name")) return false;
    if (className.empty()) return Fail(p_ - 1, "Empty class name");
    if (!IsIdentifier(className)) return NotAnIdentifier(classAt, "Class name", className);
    const std::size_t nameAt = p_;
    if (!ReadShortString(name, "object name")) return false;
    if (!name.empty() && !IsIdentifier(name)) return NotAnIdentifier(nameAt, "Object name", name);
    // The header line is written only once both names have passed their checks.
    PutIndent(o, depth);
    o += kind == TFormObjectKind::Inherited ? "inherited "
         : kind == TFormObjectKind::Inline  ? "inline "
                                            : "object ";
    if (!name.empty()) {
      o += name;
      o += ": ";
    }
    o += className;
    if (hasPos) {
      o += " [";
      PutDecimal(o, pos);
      o += ']';
    }
    o += kCRLF;
    // Property lines go one level deeper than the object line. depth is passed unchanged so that
    // value nesting is limited exactly as ReadObject limits it.
    if (!PropertiesToText(o, depth, depth + 1, false)) return false;
    // Unlike ReadObject, the count starts again from zero here, before any child object is read.
    held_ = 0;  // the object's values are out
    for (;;) {
      if (!Peek(b, "child object or end of object")) return false;
      if (b == 0) {
        ++p_;
        PutIndent(o, depth);
        o += "end";
        o += kCRLF;
        return true;
      }
      // The text size is checked before each child, as it is before each property and element.
      if (!TextRoom(o) || !ObjectToText(o, depth + 1)) return false;
    }
  }

  // After a successful read, the offset just past the root's final end byte; ReadBinary reports it
  // as objectEnd.
  std::size_t Position() const { return p_; }
  const TFormError& Error() const { return err_; }

 private:
  // The text written so far, against the same budget: a value nested deep is written on
  // lines indented by up to a thousand blanks, so that a few bytes of the binary form can
  // ask for kilobytes of text.
  bool TextRoom(const OutBuf& o) {
    // This is checked only before each property, element, item or child, so the text can pass the
    // budget by the one entry written since the last check before it fails.
    if (o.size() <= budget_) return true;
    return Fail(p_, TextMessage(budget_));
  }
  // What the reader holds, counted against a budget (see forms_detail::HoldBudget).
  bool Hold(std::size_t bytes) {
    // held_ adds the size of each record about to be made. The first addition that passes budget_
    // fails at the current offset.
    held_ += bytes;
    if (held_ <= budget_) return true;
    return Fail(p_, HoldMessage(budget_));
  }
  // Offsets are measured from the start of the whole input, resource header included.
  bool Fail(std::size_t at, std::string msg) {
    err_.Message = std::move(msg);
    err_.Offset = static_cast<std::int64_t>(at);
    return false;
  }
  bool NotAnIdentifier(std::size_t at, const char* what, std::string_view name) {
    return Fail(at, std::string(what) + " " + ShownName(name) +
                        " cannot be written as form text: a name is a letter or '_' followed by "
                        "letters, digits or '_'");
  }
  bool NotFinite(std::size_t at) {
    return Fail(at, "Floating point value that is not a number or infinite, which form text "
                    "cannot hold");
  }
  bool Truncated(const char* what) {
    return Fail(p_, std::string("Data ends inside ") + what);
  }
  // p_ never passes d_.size(), because every advance is checked against what remains first, so
  // this never wraps.
  std::size_t Left() const { return d_.size() - p_; }

  // Does not advance: at a list end a zero byte is consumed by the caller, and any other byte is
  // left for what follows.
  bool Peek(std::uint8_t& b, const char* what) {
    if (p_ >= d_.size()) return Truncated(what);
    b = static_cast<std::uint8_t>(d_[p_]);
    return true;
  }
  bool ReadByte(std::uint8_t& b, const char* what) {
    if (!Peek(b, what)) return false;
    ++p_;
    return true;
  }
  bool ReadBytes(void* out, std::size_t n, const char* what) {
    if (Left() < n) return Truncated(what);
    std::memcpy(out, d_.data() + p_, n);
    p_ += n;
    return true;
  }
  template <typename T>
  bool ReadLE(T& v, const char* what) {
    // Bytes are put together low byte first, whatever the host's byte order. The cast keeps the
    // low bits, so FE FF read as int16_t gives -2.
    unsigned char buf[sizeof(T)] = {};
    if (!ReadBytes(buf, sizeof(T), what)) return false;
    std::uint64_t u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
    v = static_cast<T>(u);
    return true;
  }
  // One length byte, 0 to 255, then that many bytes: 03 'a' 'b' 'c' gives "abc". The view points
  // into d_, so it stays valid as long as the input.
  bool ReadShortString(std::string_view& s, const char* what) {
    std::uint8_t len = 0;
    if (!ReadByte(len, what)) return false;
    if (Left() < len) return Truncated(what);
    s = d_.substr(p_, len);
    p_ += len;
    return true;
  }
  bool ReadShortString(std::string& s, const char* what) {
    std::string_view v;
    if (!ReadShortString(v, what)) return false;
    s.assign(v);
    return true;
  }
  // A 32-bit count of `unit`-byte elements, checked against what remains.
  bool ReadCount(std::uint32_t& n, std::size_t unit, const char* what) {
    const std::size_t at = p_;
    if (!ReadLE(n, what)) return false;
    if (static_cast<std::uint64_t>(n) * unit > Left())
      return Fail(at, std::string("Length ") + std::to_string(n) + " of " + what +
                          " runs past the end of the data");
    return true;
  }

  // Only the four integer types are taken. depth 0 is passed, since an integer holds no nested
  // values.
  bool ReadIntegerValue(TFormValue& v, const char* what) {
    const std::size_t at = p_;
    std::uint8_t t = 0;
    if (!ReadByte(t, what)) return false;
    switch (static_cast<TValueType>(t)) {
      case TValueType::vaInt8:
      case TValueType::vaInt16:
      case TValueType::vaInt32:
      case TValueType::vaInt64: return ReadValueBody(static_cast<TValueType>(t), v, 0);
      default: return Fail(at, std::string("Expected an integer for ") + what);
    }
  }

  // As ReadIntegerValue, the value alone.
  bool ReadInteger(std::int64_t& v, const char* what) {
    const std::size_t at = p_;
    std::uint8_t t = 0;
    if (!ReadByte(t, what)) return false;
    switch (static_cast<TValueType>(t)) {
      case TValueType::vaInt8: {
        std::int8_t x;
        if (!ReadLE(x, "integer")) return false;
        v = x;
        return true;
      }
      case TValueType::vaInt16: {
        std::int16_t x;
        if (!ReadLE(x, "integer")) return false;
        v = x;
        return true;
      }
      case TValueType::vaInt32: {
        std::int32_t x;
        if (!ReadLE(x, "integer")) return false;
        v = x;
        return true;
      }
      case TValueType::vaInt64: return ReadLE(v, "integer");
      default: return Fail(at, std::string("Expected an integer for ") + what);
    }
  }

  // A property name, checked as ReadProperties checks it.
  bool PropertyName(std::string_view& name, bool inItem) {
    const std::size_t at = p_;
    if (!ReadShortString(name, "property name")) return false;
    // Identifiers joined by dots, in one pass; the first one may not be a keyword.
    std::size_t firstLength = name.size();
    bool dotted = !name.empty();
    // i runs to name.size() inclusive, so the end of the name closes the last part as a dot would.
    // partStart is where the current part begins. For "Font.Style" the dot at 4 sets firstLength
    // to 4, and the end at 10 closes "Style". A leading, trailing or doubled dot makes an empty
    // part and fails.
    for (std::size_t i = 0, partStart = 0; dotted && i <= name.size(); ++i) {
      if (i == name.size() || name[i] == '.') {
        if (i == partStart) dotted = false;
        if (partStart == 0) firstLength = i;
        partStart = i + 1;
      } else if (i == partStart ? !IsIdentStart(name[i]) : !IsIdentChar(name[i])) {
        dotted = false;
      }
    }
    if (!dotted)
      return Fail(at, "Property name " + ShownName(name) +
                          " cannot be written as form text: a name is identifiers joined by "
                          "'.', each a letter or '_' followed by letters, digits or '_'");
    const std::string_view first = name.substr(0, firstLength);
    // Only a first part of 3, 6 or 9 characters can match "end", "object", "inline" or
    // "inherited", so any other length skips the comparisons.
    if (firstLength != 3 && firstLength != 6 && firstLength != 9) return true;
    // "end" is refused everywhere, since it closes both object and item lists. The three child
    // keywords are refused only outside collection items.
    if (SameText(first, "end") ||
        (!inItem && (SameText(first, "object") || SameText(first, "inherited") ||
                     SameText(first, "inline"))))
      return Fail(at, "Property name " + ShownName(name) +
                          " cannot be written as form text: it would read as the keyword '" +
                          std::string(first) + "'");
    return true;
  }

  // An identifier value, checked as ReadValueBody checks it; at is its value type byte.
  bool CheckIdent(std::string_view id, std::size_t at) {
    // True, False, nil and Null alone read back as those values, which is what the
    // identifier means; followed by ".x" the text parser stops at them.
    const std::string_view first = FirstPart(id);
    // Example: "True" and "clRed" pass, "Form1.Button1" passes, "True.X" and "a..b" fail.
    if (!IsDottedName(id) ||
        (id.find('.') != std::string_view::npos &&
         (SameText(first, "True") || SameText(first, "False") || SameText(first, "nil") ||
          SameText(first, "Null"))))
      return Fail(at, "Identifier " + ShownName(id) +
                          " cannot be written as form text: an identifier is names joined by "
                          "'.', each a letter or '_' followed by letters, digits or '_'");
    return true;
  }

  // The properties up to their end as lines "Name = value" at the given level; depth is
  // the nesting that ReadProperties would be at.
  bool PropertiesToText(OutBuf& o, int depth, int level, bool inItem) {
    for (;;) {
      std::uint8_t b = 0;
      if (!Peek(b, "property list")) return false;
      if (b == 0) {
        ++p_;
        return true;
      }
      if (!TextRoom(o) || !Hold(sizeof(TFormProperty))) return false;
      std::string_view name;
      if (!PropertyName(name, inItem)) return false;
      PutIndent(o, level);
      o += name;
      o += " = ";
      if (!ValueToText(o, depth, level)) return false;
      o += kCRLF;
    }
  }

  // One value as text, as TextWriter::Value writes it at this level.
  bool ValueToText(OutBuf& o, int depth, int level) {
    // at is the value type byte's offset, used for the unknown type and not-finite errors.
    const std::size_t at = p_;
    std::uint8_t tb = 0;
    if (!ReadByte(tb, "value")) return false;
    // The bound is the same one ReadValue applies, so both paths refuse the same bytes.
    if (tb > static_cast<std::uint8_t>(TValueType::vaUTF8String))
      return Fail(at, "Unknown value type " + std::to_string(tb));
    const auto t = static_cast<TValueType>(tb);
    switch (t) {
      case TValueType::vaNull: o += "Null"; return true;
      case TValueType::vaFalse: o += "False"; return true;
      case TValueType::vaTrue: o += "True"; return true;
      case TValueType::vaNil: o += "nil"; return true;
      case TValueType::vaInt8: {
        std::int8_t x;
        if (!ReadLE(x, "integer")) return false;
        PutDecimal(o, x);
        return true;
      }
      case TValueType::vaInt16: {
        std::int16_t x;
        if (!ReadLE(x, "integer")) return false;
        PutDecimal(o, x);
        return true;
      }
      case TValueType::vaInt32: {
        std::int32_t x;
        if (!ReadLE(x, "integer")) return false;
        PutDecimal(o, x);
        return true;
      }
      case TValueType::vaInt64:
      case TValueType::vaCurrency: {
        std::int64_t x;
        if (!ReadLE(x, "integer")) return false;
        PutDecimal(o, x);
        // The text holds the stored 64-bit count of 1/10000 units, written whole.
        if (t == TValueType::vaCurrency) o += 'c';
        return true;
      }
      case TValueType::vaExtended: {
        TExtended80 e;
        // The ten bytes are kept as they are for ExtendedToText. ToLongDouble is used only to test
        // that the value is finite.
        if (!ReadBytes(e.Bytes.data(), 10, "extended value")) return false;
        if (!std::isfinite(e.ToLongDouble())) return NotFinite(at);
        o += ExtendedToText(e);
        return true;
      }
      case TValueType::vaSingle: {
        std::uint32_t u;
        if (!ReadLE(u, "single value")) return false;
        float f;
        // The bits are copied, not cast, so the stored pattern is what gets tested and written.
        std::memcpy(&f, &u, 4);
        if (!std::isfinite(f)) return NotFinite(at);
        o += SingleToText(f);
        o += 's';
        return true;
      }
      case TValueType::vaDate: {
        std::uint64_t u;
        if (!ReadLE(u, "date value")) return false;
        double d;
        std::memcpy(&d, &u, 8);
        if (!std::isfinite(d)) return NotFinite(at);
        o += DateToText(d);
        o += 'd';
        return true;
      }
      case TValueType::vaString: {
        std::string_view s;
        if (!ReadShortString(s, "string")) return false;
        // level + 1 is passed, as every nested value in this method passes it.
        PutByteString(o, s, level + 1);
        return true;
      }
      case TValueType::vaIdent: {
        std::string_view id;
        if (!ReadShortString(id, "identifier")) return false;
        if (!CheckIdent(id, at)) return false;
        o += id;
        return true;
      }
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
      case TValueType::vaBinary: {
        std::uint32_t n;
        // ReadCount has checked that n bytes remain, so the substring is whole and p_ stays inside
        // the data.
        if (!ReadCount(n, 1, t == TValueType::vaBinary ? "binary data" : "string")) return false;
        const std::string_view s = d_.substr(p_, n);
        p_ += n;
        if (t == TValueType::vaLString) {
          PutByteString(o, s, level + 1);
        } else if (t == TValueType::vaBinary) {
          PutHexData(o, s, level + 1);
        } else {
          // units_ is reused from one wide string to the next.
          Utf8ToUtf16(s, units_);
          PutWideString(o, units_, level + 1);
        }
        return true;
      }
      case TValueType::vaWString: {
        std::uint32_t n;
        // A count of 16-bit units, each stored low byte first: 41 00 is 'A'. ReadCount with unit 2
        // has checked that 2 * n bytes remain before resize.
        if (!ReadCount(n, 2, "wide string")) return false;
        units_.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
          const auto lo = static_cast<unsigned char>(d_[p_ + 2 * i]);
          const auto hi = static_cast<unsigned char>(d_[p_ + 2 * i + 1]);
          units_[i] = static_cast<char16_t>(lo | hi << 8);
        }
        p_ += 2 * static_cast<std::size_t>(n);
        PutWideString(o, units_, level + 1);
        return true;
      }
      case TValueType::vaSet:
        o += '[';
        // A set is short strings ended by an empty one. For example, 06 "fsBold" 08 "fsItalic" 00
        // gives "[fsBold, fsItalic]". first keeps the comma off the first element.
        for (bool first = true;; first = false) {
          std::string_view e;
          const std::size_t elementAt = p_;
          if (!ReadShortString(e, "set")) return false;
          if (e.empty()) {
            o += ']';
            return true;
          }
          if (!IsIdentifier(e)) return NotAnIdentifier(elementAt, "Set element", e);
          if (!TextRoom(o) || !Hold(sizeof(std::string))) return false;
          if (!first) o += ", ";
          o += e;
        }
      case TValueType::vaList:
        // Checked before '(' is written. p_ - 1 is the list's type byte.
        if (depth + 1 > kMaxFormNesting) return Fail(p_ - 1, "Values nested too deeply");
        o += '(';
        for (;;) {
          std::uint8_t b = 0;
          if (!Peek(b, "list")) return false;
          if (b == 0) {
            ++p_;
            o += ')';
            return true;
          }
          if (!TextRoom(o) || !Hold(sizeof(TFormValue))) return false;
          PutNewLine(o, level + 1);
          // Each element starts on a new line one level deeper and carries depth + 1, so nesting
          // stops at kMaxFormNesting.
          if (!ValueToText(o, depth + 1, level + 1)) return false;
        }
      case TValueType::vaCollection:
        if (depth + 1 > kMaxFormNesting) return Fail(p_ - 1, "Values nested too deeply");
        o += '<';
        for (;;) {
          std::uint8_t b = 0;
          if (!Peek(b, "collection")) return false;
          if (b == 0) {
            ++p_;
            o += '>';
            return true;
          }
          if (!TextRoom(o) || !Hold(sizeof(TFormCollectionItem))) return false;
          const auto bt = static_cast<TValueType>(b);
          bool hasOrder = false;
          std::int64_t order = 0;
          // An order is recognised only by an 8, 16 or 32-bit type byte. A 64-bit type byte is
          // instead read as the item start and fails below, which is why BinaryWriter narrows
          // 64-bit orders.
          if (bt == TValueType::vaInt8 || bt == TValueType::vaInt16 || bt == TValueType::vaInt32) {
            if (!ReadInteger(order, "item order")) return false;
            hasOrder = true;
          }
          const std::size_t itemAt = p_;
          std::uint8_t lt = 0;
          if (!ReadByte(lt, "collection item")) return false;
          if (lt != static_cast<std::uint8_t>(TValueType::vaList))
            return Fail(itemAt, "Expected the start of a collection item");
          PutNewLine(o, level + 1);
          o += "item";
          if (hasOrder) {
            o += " [";
            PutDecimal(o, order);
            o += ']';
          }
          o += kCRLF;
          // inItem is true, so "object" and similar may name a property inside an item, and only
          // "end" is refused. The item's "end" has no CRLF of its own: the next item's new line or
          // the closing '>' follows it.
          if (!PropertiesToText(o, depth + 1, level + 2, true)) return false;
          PutIndent(o, level + 1);
          o += "end";
        }
    }
    // Reached only by a type byte within the bound that no case above handles.
    return Fail(p_, "Unknown value type");
  }

  // inItem: the properties of a collection item, where only "end" closes the list; an
  // object's list also ends where a child object ("object", "inherited", "inline") starts.
  bool ReadProperties(std::vector<TFormProperty>& props, int depth, bool inItem) {
    for (;;) {
      std::uint8_t b = 0;
      if (!Peek(b, "property list")) return false;
      if (b == 0) {
        ++p_;
        return true;
      }
      if (!Hold(sizeof(TFormProperty))) return false;
      TFormProperty& prop = props.emplace_back();
      std::string_view name;
      if (!PropertyName(name, inItem)) return false;
      prop.Name.assign(name);
      if (!ReadValue(prop.Value, depth)) return false;
    }
  }

  // The type byte is read and checked here; ReadValueBody then reads the body that the type calls
  // for.
  bool ReadValue(TFormValue& v, int depth) {
    const std::size_t at = p_;
    std::uint8_t t = 0;
    if (!ReadByte(t, "value")) return false;
    if (t > static_cast<std::uint8_t>(TValueType::vaUTF8String))
      return Fail(at, "Unknown value type " + std::to_string(t));
    return ReadValueBody(static_cast<TValueType>(t), v, depth);
  }

  bool ReadValueBody(TValueType t, TFormValue& v, int depth) {
    // Both ReadValue and ReadIntegerValue have just consumed the type byte, so p_ - 1 is that
    // byte.
    const std::size_t at = p_ - 1;  // the value type byte, where the value starts
    v.Type = t;  // every caller hands in a fresh value
    switch (t) {
      case TValueType::vaNull:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil: return true;
      case TValueType::vaInt8: {
        std::int8_t x;
        if (!ReadLE(x, "integer")) return false;
        v.Int = x;
        return true;
      }
      case TValueType::vaInt16: {
        std::int16_t x;
        if (!ReadLE(x, "integer")) return false;
        v.Int = x;
        return true;
      }
      case TValueType::vaInt32: {
        std::int32_t x;
        if (!ReadLE(x, "integer")) return false;
        v.Int = x;
        return true;
      }
      case TValueType::vaInt64:
      // A currency value keeps its raw 64-bit count in Int, just as an Int64 does.
      case TValueType::vaCurrency: return ReadLE(v.Int, "integer");
      // The text writer's own test for what it can write as a number.
      case TValueType::vaExtended:
        if (!ReadBytes(v.Ext.Bytes.data(), 10, "extended value")) return false;
        // Finite values return true; otherwise NotFinite records the error and its false is
        // returned.
        return std::isfinite(v.Ext.ToLongDouble()) || NotFinite(at);
      case TValueType::vaSingle: {
        std::uint32_t u;
        if (!ReadLE(u, "single value")) return false;
        std::memcpy(&v.Single, &u, 4);
        return std::isfinite(v.Single) || NotFinite(at);
      }
      case TValueType::vaDate: {
        std::uint64_t u;
        if (!ReadLE(u, "date value")) return false;
        std::memcpy(&v.Double, &u, 8);
        return std::isfinite(v.Double) || NotFinite(at);
      }
      case TValueType::vaString: return ReadShortString(v.Str, "string");
      case TValueType::vaIdent:
        // The && stops at a truncated string, so CheckIdent sees only a name that was read.
        return ReadShortString(v.Str, "identifier") && CheckIdent(v.Str, at);
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
      case TValueType::vaBinary: {
        const char* what = t == TValueType::vaBinary ? "binary data" : "string";
        std::uint32_t n;
        if (!ReadCount(n, 1, what)) return false;
        // ReadCount has already checked that n bytes remain.
        v.Str.assign(d_.data() + p_, n);
        p_ += n;
        return true;
      }
      case TValueType::vaWString: {
        std::uint32_t n;
        if (!ReadCount(n, 2, "wide string")) return false;
        v.WStr.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
          const auto lo = static_cast<unsigned char>(d_[p_ + 2 * i]);
          const auto hi = static_cast<unsigned char>(d_[p_ + 2 * i + 1]);
          v.WStr[i] = static_cast<char16_t>(lo | hi << 8);
        }
        p_ += 2 * static_cast<std::size_t>(n);
        return true;
      }
      case TValueType::vaSet:
        for (;;) {
          // Each element is read into a fresh string and moved into the set only after it passes
          // the identifier check and the budget.
          std::string e;
          const std::size_t elementAt = p_;
          if (!ReadShortString(e, "set")) return false;
          if (e.empty()) return true;
          if (!IsIdentifier(e)) return NotAnIdentifier(elementAt, "Set element", e);
          if (!Hold(sizeof(std::string))) return false;
          v.Set.push_back(std::move(e));
        }
      case TValueType::vaList:
        if (depth + 1 > kMaxFormNesting) return Fail(p_ - 1, "Values nested too deeply");
        for (;;) {
          std::uint8_t b = 0;
          if (!Peek(b, "list")) return false;
          if (b == 0) {
            ++p_;
            return true;
          }
          if (!Hold(sizeof(TFormValue))) return false;
          v.List.emplace_back();
          if (!ReadValue(v.List.back(), depth + 1)) return false;
        }
      case TValueType::vaCollection:
        if (depth + 1 > kMaxFormNesting) return Fail(p_ - 1, "Values nested too deeply");
        for (;;) {
          std::uint8_t b = 0;
          if (!Peek(b, "collection")) return false;
          if (b == 0) {
            ++p_;
            return true;
          }
          if (!Hold(sizeof(TFormCollectionItem))) return false;
          // The item is built locally and moved in only when complete. A failed item is dropped
          // with the rest of the read.
          TFormCollectionItem item;
          const auto bt = static_cast<TValueType>(b);
          if (bt == TValueType::vaInt8 || bt == TValueType::vaInt16 || bt == TValueType::vaInt32) {
            TFormValue order;
            if (!ReadIntegerValue(order, "item order")) return false;
            item.Order = std::move(order);
          }
          const std::size_t itemAt = p_;
          std::uint8_t lt = 0;
          if (!ReadByte(lt, "collection item")) return false;
          if (lt != static_cast<std::uint8_t>(TValueType::vaList))
            return Fail(itemAt, "Expected the start of a collection item");
          // Item properties carry depth + 1, so values inside items count toward the nesting
          // limit.
          if (!ReadProperties(item.Properties, depth + 1, true)) return false;
          v.Items.push_back(std::move(item));
        }
    }
    return Fail(p_, "Unknown value type");
  }

  // The whole input, including any resource header in front of the signature.
  std::string_view d_;
  // The read cursor, starting just after the signature.
  std::size_t p_;
  std::u16string units_;  // ObjectToText: a wide string being written
  // The limit that Hold and TextRoom both compare against.
  std::size_t budget_;
  // The bytes counted by Hold so far. ObjectToText sets it back to zero after each object's
  // properties.
  std::size_t held_ = 0;
  TFormError err_;
};

// ---- writer -----------------------------------------------------------------------------

class BinaryWriter {
 public:
  // Appends to the caller's string and never fails: every value is written in the layout that
  // ReadValueBody reads, narrowed where the reader would not take it as it is.
  explicit BinaryWriter(std::string& out) : o_(out) {}

  // Depth first: the object's header and properties, then each child in turn, then the zero byte
  // the reader takes as its end.
  void Object(const TFormObject& obj) {
    Open(obj);
    for (const auto& c : obj.Children) Object(c);
    Close();
  }
  // The object's flags, names and properties; Close ends its list of children.
  void Open(const TFormObject& obj) {
    // Flags use the reader's bits: 1 for inherited, 2 for child position, 4 for inline. A plain
    // object without a position writes no flags byte, because the reader refuses 0xF0.
    std::uint8_t flags = 0;
    if (obj.Kind == TFormObjectKind::Inherited) flags |= 1;
    if (obj.Kind == TFormObjectKind::Inline) flags |= 4;
    if (obj.ChildPos) flags |= 2;
    if (flags) {
      Byte(static_cast<std::uint8_t>(0xF0 | flags));
      // The position follows straight after the flags byte, where ReadObject looks for it.
      if (obj.ChildPos) IntegerValue(*obj.ChildPos);
    }
    ShortString(obj.ClassName);
    ShortString(obj.Name);
    Properties(obj.Properties);
  }
  void Close() { Byte(0); }

 private:
  void Byte(std::uint8_t b) { o_.push_back(static_cast<char>(b)); }
  // Writes the low n bytes of v, lowest first: LE(0x1234, 2) gives 34 12.
  void LE(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) o_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  // Names are short strings; longer ones cannot be stored and are cut at 255 bytes, as
  // the original writer does (the text parser refuses them before they get here).
  void ShortString(std::string_view s) {
    const std::size_t n = s.size() > 255 ? 255 : s.size();
    Byte(static_cast<std::uint8_t>(n));
    o_.append(s.data(), n);
  }
  // Each name is followed by its value, and a zero byte ends the list, as ReadProperties expects.
  void Properties(const std::vector<TFormProperty>& props) {
    for (const auto& p : props) {
      ShortString(p.Name);
      Value(p.Value);
    }
    Byte(0);
  }
  void IntegerValue(const TFormValue& v) {
    // A value of any other type is rebuilt from its Int through TFormValue::Integer, so an integer
    // type byte goes out, which ReadIntegerValue requires.
    if (v.IsInteger())
      Value(v);
    else
      Value(TFormValue::Integer(v.Int));
  }
  void Value(const TFormValue& v) {
    TValueType t = v.Type;
    // A short string that outgrew 255 bytes must become a long one to survive.
    if (t == TValueType::vaString && v.Str.size() > 255) t = TValueType::vaLString;
    // The possibly widened type is the one written, so the body below matches the type byte.
    Byte(static_cast<std::uint8_t>(t));
    switch (t) {
      case TValueType::vaNull:
      case TValueType::vaFalse:
      case TValueType::vaTrue:
      case TValueType::vaNil: break;
      // Only the low bytes of Int are written: Int -2 as vaInt8 gives FE.
      case TValueType::vaInt8: LE(static_cast<std::uint64_t>(v.Int), 1); break;
      case TValueType::vaInt16: LE(static_cast<std::uint64_t>(v.Int), 2); break;
      case TValueType::vaInt32: LE(static_cast<std::uint64_t>(v.Int), 4); break;
      case TValueType::vaInt64:
      case TValueType::vaCurrency: LE(static_cast<std::uint64_t>(v.Int), 8); break;
      case TValueType::vaExtended:
        o_.append(reinterpret_cast<const char*>(v.Ext.Bytes.data()), 10);
        break;
      case TValueType::vaSingle: {
        std::uint32_t u;
        std::memcpy(&u, &v.Single, 4);
        LE(u, 4);
        break;
      }
      case TValueType::vaDate: {
        std::uint64_t u;
        std::memcpy(&u, &v.Double, 8);
        LE(u, 8);
        break;
      }
      case TValueType::vaString:
      case TValueType::vaIdent: ShortString(v.Str); break;
      case TValueType::vaLString:
      case TValueType::vaUTF8String:
      case TValueType::vaBinary:
        // A 32-bit length, low byte first, then the bytes.
        LE(v.Str.size(), 4);
        o_.append(v.Str);
        break;
      case TValueType::vaWString:
        LE(v.WStr.size(), 4);
        // Each UTF-16 unit, low byte first, matching the reader's lo | hi << 8.
        for (char16_t c : v.WStr) LE(c, 2);
        break;
      case TValueType::vaSet:
        for (const auto& e : v.Set)
          if (!e.empty()) ShortString(e);
        Byte(0);
        break;
      case TValueType::vaList:
        for (const auto& e : v.List) {
          // A null inside a list would end it early; the reader could never get it back.
          if (e.Type == TValueType::vaNull) continue;
          Value(e);
        }
        Byte(0);
        break;
      case TValueType::vaCollection:
        for (const auto& item : v.Items) {
          // Readers take an item's order only as an 8, 16 or 32-bit integer.
          if (item.Order)
            IntegerValue(item.Order->Type == TValueType::vaInt64 ? TFormValue::Integer(item.Order->Int)
                                                                 : *item.Order);
          // The vaList byte the reader requires at the start of each item's properties.
          Byte(static_cast<std::uint8_t>(TValueType::vaList));
          Properties(item.Properties);
        }
        Byte(0);
        break;
    }
  }

  std::string& o_;
};

}  // namespace

namespace {

// Reads the form into root, or with text given writes it there as text instead;
// headerLength and objectEnd tell where the form started and ended.
bool ReadBinary(std::string_view bytes, TFormObject& root, TFormError& error,
                TFormResourceHeader& h, std::size_t& headerLength, std::size_t& objectEnd,
                std::string* text = nullptr) {
  // A return of 0 means no header was found, and the signature is then expected at offset 0.
  headerLength = forms_detail::ResourceHeaderLength(bytes, &h);
  // With a first byte of 0xFF but no header parsed, the header is reported, not the missing
  // signature.
  if (headerLength == 0 && !bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) {
    error = TFormError{"Invalid resource header in front of the form", 0, 0, 0};
    return false;
  }
  // substr returns fewer than four bytes near the end, so short input fails here. Empty input, for
  // example, fails at offset 0.
  if (bytes.substr(headerLength, 4) != "TPF0") {
    error = TFormError{"Not a binary form: signature TPF0 missing", 0, 0,
                       static_cast<std::int64_t>(headerLength)};
    return false;
  }
  BinaryReader r(bytes, headerLength + 4);
  // In text mode root is never touched, and the text goes straight into *text through OutBuf.
  if (text) {
    OutBuf out(*text);
    if (!r.ObjectToText(out, 0)) {
      error = r.Error();
      return false;
    }
    objectEnd = r.Position();
    return true;
  }
  TFormObject obj;
  if (!r.ReadObject(obj, 0)) {
    error = r.Error();
    return false;
  }
  objectEnd = r.Position();
  // root is replaced only after a complete read, so a failed read leaves the caller's tree as it
  // was.
  root = std::move(obj);
  return true;
}

TFormError ErrorAt(std::size_t offset, std::string message) {
  return TFormError{std::move(message), 0, 0, static_cast<std::int64_t>(offset)};
}

// Bytes(1) gives "1 byte" and Bytes(3) gives "3 bytes".
std::string Bytes(std::size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A whole file is one form: with a resource header the size it declares, and the data
// itself, end where the form ends.
bool FillsBytes(std::string_view bytes, const TFormResourceHeader& h, std::size_t start,
                std::size_t end, TFormError& error) {
  // start is nonzero only when a resource header was found, so only then is the declared size
  // checked.
  if (start > 0) {
    // The header's size field (the four bytes in front of "TPF0") says where the form ends.
    const std::size_t declaredEnd = start + h.DataSize;
    const std::string declared = "the " + Bytes(h.DataSize) + " its resource header declares";
    if (end > declaredEnd) {
      // start - 4 is the header's size field, which is the value found wrong.
      error = ErrorAt(start - 4, "The form runs past " + declared + ": it takes " +
                                     Bytes(end - start));
      return false;
    }
    if (declaredEnd > bytes.size()) {
      error = ErrorAt(bytes.size(), "Data ends before " + declared + " (truncated?)");
      return false;
    }
    if (end < declaredEnd) {
      error = ErrorAt(end, "The form ends " + Bytes(declaredEnd - end) + " before " + declared);
      return false;
    }
  }
  // This applies with or without a header: nothing may follow the form.
  if (end < bytes.size()) {
    error = ErrorAt(end, Bytes(bytes.size() - end) + " after the end of the form");
    return false;
  }
  return true;
}

}  // namespace

// Does not require the form to fill the input; anything after it is ignored. hasHeader and header
// are set even when the form fails to read, since the header was parsed first.
bool ReadFormBinary(std::string_view bytes, TFormObject& root, TFormError& error,
                    TFormResourceHeader* header, bool* hasHeader) {
  TFormResourceHeader h;
  std::size_t start = 0, end = 0;
  const bool ok = ReadBinary(bytes, root, error, h, start, end);
  if (hasHeader) *hasHeader = start > 0;
  if (start > 0 && header) *header = h;
  return ok;
}

bool ReadFormBinaryExact(std::string_view bytes, TFormObject& root, TFormError& error,
                         TFormResourceHeader* header, bool* hasHeader) {
  TFormResourceHeader h;
  std::size_t start = 0, end = 0;
  TFormObject obj;
  // The form is read into a local object, so root changes only when the read and the size checks
  // both succeed.
  const bool ok = ReadBinary(bytes, obj, error, h, start, end);
  if (hasHeader) *hasHeader = start > 0;
  if (start > 0 && header) *header = h;
  if (!ok) return false;
  if (!FillsBytes(bytes, h, start, end, error)) return false;
  root = std::move(obj);
  return true;
}

bool ConvertFormBinaryToText(std::string_view bytes, std::string& text, TFormError& error,
                             bool exact, TFormResourceHeader* header, bool* hasHeader) {
  text.clear();
  // The buffer is sized at one and a half times the input plus 64 bytes before any text is
  // written.
  text.reserve(bytes.size() + bytes.size() / 2 + 64);
  TFormResourceHeader h;
  std::size_t start = 0, end = 0;
  TFormObject unused;
  bool ok = ReadBinary(bytes, unused, error, h, start, end, &text);
  if (hasHeader) *hasHeader = start > 0;
  if (start > 0 && header) *header = h;
  // exact adds the same whole-input checks as ReadFormBinaryExact. Text is cleared on any failure,
  // so a caller never sees part of a form.
  ok = ok && (!exact || FillsBytes(bytes, h, start, end, error));
  if (!ok) text.clear();
  return ok;
}

std::string WriteFormBinary(const TFormObject& root) {
  // A bare form: signature, then the root object, with no resource header.
  std::string out = "TPF0";
  BinaryWriter w(out);
  w.Object(root);
  return out;
}

// Without a header the resource name is the root's class name upper-cased, and Flags keeps its
// default.
std::string WriteFormResource(const TFormObject& root, const TFormResourceHeader* header) {
  TFormResourceHeader h;
  if (header)
    h = *header;
  else
    h.Name = UpperCase(root.ClassName);
  const std::string body = WriteFormBinary(root);
  std::string out;
  // The 10 covers the three leading bytes, the name's terminating zero, two flag bytes and four
  // size bytes.
  out.reserve(body.size() + h.Name.size() + 10);
  out += '\xFF';
  out += '\x0A';
  out += '\0';
  // The name stops at its first embedded zero, because a zero ends it in the header.
  out += h.Name.substr(0, h.Name.find('\0'));
  out += '\0';
  // Flags are written as 16 bits, low byte first.
  out += static_cast<char>(h.Flags & 0xFF);
  out += static_cast<char>(h.Flags >> 8);
  // The size counts the body from its signature on, as FillsBytes expects when it adds DataSize to
  // the signature's offset.
  const auto n = static_cast<std::uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  out += body;
  return out;
}

}  // namespace kst
